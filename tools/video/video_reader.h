// One video stream of a file, read by frame number or in order: the stream choice, numbering and decoding both tools share.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tools/video/file_warnings.h"
#include "tools/video/frame_decoder.h"
#include "tools/video/packet_index.h"
#include "tools/video/video_input.h"

namespace cutweave::video {

class VideoReader {
 public:
  // Opens stream `stream` of `path` (-1: its first video stream that is no
  // cover picture), scans its packets to number its frames and opens its
  // decoder with `threads` threads (0: FFmpeg's choice). Warnings (damage, a
  // variable frame rate, decoding failures) go to `warn`, or to standard
  // error when it is empty; a variable rate's warning ends in
  // `variableRateNote`, or, when that is empty, says that frame numbers count
  // the stored frames in order, not time. Throws VideoFileError.
  VideoReader(const std::string& path, int stream, std::function<void(const std::string&)> warn, int threads = 0,
              const std::string& variableRateNote = {});

  const std::string& Path() const { return input_.Path(); }
  const AVStream& Stream() const { return input_.Stream(); }
  // The packets as scanned: frame numbers and their timestamps.
  const PacketIndex& Index() const { return index_; }
  int FrameCount() const { return index_.FrameCount(); }
  const FileWarnings& Warnings() const { return warnings_; }

  // Frame `frame` (0 <= frame < FrameCount), or, when it gives no picture,
  // the next frame that does (the last one at the end of the stream).
  // Nothing when no frame decodes at all. Valid until the next call.
  // `then`, when known, is the frame asked for next (-1: none).
  std::optional<DecodedFrame> FrameAt(int frame, std::optional<int> then = std::nullopt);

  // The frame after the one given last (frame 0 first) that gives a picture,
  // or nothing at the end. Each picture of the stream comes once.
  std::optional<DecodedFrame> NextFrame();

  // FFmpeg's reason for the latest failed packet or frame, or an empty text.
  const std::string& LatestFailure() const { return decoder_.LatestFailure(); }

 private:
  void WarnOfDamage() const;

  FileWarnings warnings_;
  VideoInput input_;
  PacketIndex index_;
  FrameDecoder decoder_;
  int nextFrame_ = 0;  // NextFrame's next number
};

}  // namespace cutweave::video
