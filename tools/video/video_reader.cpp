// Opening a stream with its index and decoder, and serving its pictures by number or one after another.
#include "tools/video/video_reader.h"

#include <utility>

namespace cutweave::video {

VideoReader::VideoReader(const std::string& path, int stream, std::function<void(const std::string&)> warn,
                         int threads)
    : warnings(path, std::move(warn)),
      input(path, stream),
      index(input.ScanPackets()),
      decoder(input, index, warnings, threads) {
  WarnOfDamage();
  if (index.VariableFrameRate()) {
    warnings.Warn("variable frame rate; frame numbers count the stored frames in order, not time");
  }
}

std::optional<DecodedFrame> VideoReader::FrameAt(int frame) { return decoder.Decode(frame); }

std::optional<DecodedFrame> VideoReader::NextFrame() {
  if (nextFrame >= FrameCount()) return std::nullopt;
  std::optional<DecodedFrame> decoded = decoder.Decode(nextFrame);
  // At the end of the stream the decoder gives the last picture again.
  if (!decoded || decoded->frame < nextFrame) {
    nextFrame = FrameCount();
    return std::nullopt;
  }
  nextFrame = decoded->frame + 1;
  return decoded;
}

void VideoReader::WarnOfDamage() const {
  int damaged = 0;
  int first = -1;
  for (int p = 0; p < index.PacketCount(); ++p) {
    if (!index.Packet(p).damaged) continue;
    if (damaged++ == 0) first = p;
  }
  if (damaged == 0) return;
  const std::optional<int> frame = index.FrameOfPacket(first);
  warnings.Warn(std::to_string(damaged) + (damaged == 1 ? " damaged packet" : " damaged packets") +
                (frame ? ", the first at frame " + std::to_string(*frame) : std::string()) +
                "; the decoder conceals what it can and skips what it cannot read");
}

}  // namespace cutweave::video
