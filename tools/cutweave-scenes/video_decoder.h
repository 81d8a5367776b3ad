// Sequential decoding of a file's best video stream, frame by frame in display order.
#pragma once

#include <cstdint>
#include <string>

#include "tools/video/ffmpeg_handles.h"

namespace cutweave::scenes {

class VideoDecoder {
 public:
  // Opens `path` and its best video stream; throws ToolError naming the file
  // when it cannot be opened or holds no decodable video.
  explicit VideoDecoder(const std::string& path);

  // Fills `frame` with the next decoded frame, its pts set to the best
  // timestamp FFmpeg has for it; false once the stream is exhausted. Packets
  // the decoder rejects as damaged are skipped and counted.
  bool Next(AVFrame* frame);

  // The stream's frame count as the container states it; 0 when it does not say.
  std::int64_t ExpectedFrames() const;
  // The stream's time base, which the decoded frames' pts count in.
  AVRational TimeBase() const;
  // The stream's sample aspect ratio, 0/1 when unknown.
  AVRational SampleAspectRatio() const;
  // Packets that could not be decoded so far.
  std::int64_t DamagedPackets() const { return damagedPackets_; }

 private:
  // Hands the decoder the next packet of the stream, or the end-of-stream
  // signal once the file is read; false when there is nothing left to send.
  bool SendNextPacket();

  std::string path_;                       // for messages
  video::InputFormatHandle input_;         // the open file
  video::CodecContextHandle decoder_;      // the stream's decoder
  video::PacketHandle packet_;             // reused for every packet read
  AVStream* stream_ = nullptr;             // owned by input_
  std::int64_t damagedPackets_ = 0;        // packets the decoder rejected
  bool flushing_ = false;                  // the end-of-stream signal was sent
};

}  // namespace cutweave::scenes
