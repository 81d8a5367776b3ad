// Opening a stream with its index and decoder, and serving its pictures by number or one after another.
#include "tools/video/video_reader.h"

#include <utility>

namespace cutweave::video {

// Scans a stream once, then serves its pictures by number or in order through one decoder. The
// members are built in the order the header declares them, which must stay so: ScanPackets needs
// the open input, and the decoder takes the input, index and warnings.
VideoReader::VideoReader(const std::string& path, int stream, std::function<void(const std::string&)> warn,
                         int threads, const std::string& variableRateNote)
    : warnings_(path, std::move(warn)),
      input_(path, stream),
      index_(input_.ScanPackets()),
      decoder_(input_, index_, warnings_, threads) {
  WarnOfDamage();
  if (index_.VariableFrameRate()) {
    warnings_.Warn("variable frame rate; " + (variableRateNote.empty()
                                                   ? std::string("frame numbers count the stored frames in order, not time")
                                                   : variableRateNote));
  }
}

std::optional<DecodedFrame> VideoReader::FrameAt(int frame, std::optional<int> then) {
  return decoder_.Decode(frame, then);
}

std::optional<DecodedFrame> VideoReader::NextFrame() {
  if (nextFrame_ >= FrameCount()) return std::nullopt;
  std::optional<DecodedFrame> decoded = decoder_.Decode(nextFrame_);
  // At the end of the stream the decoder gives the last picture again.
  if (!decoded || decoded->frame < nextFrame_) {
    // With 10 frames and no picture for frame 9, the decoder gives 8 again; storing 10 makes later
    // calls end at once.
    nextFrame_ = FrameCount();
    return std::nullopt;
  }
  // Counts from the frame really given: asked for 5 and given 6, it goes on at 7.
  nextFrame_ = decoded->frame + 1;
  return decoded;
}

void VideoReader::WarnOfDamage() const {
  int damaged = 0;
  int first = -1;
  for (int p = 0; p < index_.PacketCount(); ++p) {
    if (!index_.Packet(p).damaged) continue;
    if (damaged++ == 0) first = p;
  }
  if (damaged == 0) return;
  // This is the first in decode order, so another damaged packet may have a lower frame number.
  const std::optional<int> frame = index_.FrameOfPacket(first);
  warnings_.Warn(std::to_string(damaged) + (damaged == 1 ? " damaged packet" : " damaged packets") +
                 (frame ? ", the first at frame " + std::to_string(*frame) : std::string()) +
                 "; the decoder conceals what it can and skips what it cannot read");
}

}  // namespace cutweave::video
