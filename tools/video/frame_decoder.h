// Decodes frames by number: seeks to a keyframe when it must, decodes forward when it can.
#pragma once

#include <optional>
#include <string>

#include "tools/video/ffmpeg_handles.h"
#include "tools/video/file_warnings.h"
#include "tools/video/packet_index.h"
#include "tools/video/video_input.h"

namespace cutweave::video {

// A decoded picture and the number of the frame it shows.
struct DecodedFrame {
  const AVFrame* picture = nullptr;
  int frame = 0;
};

class FrameDecoder {
 public:
  // Opens the stream's decoder with `threads` threads (0: FFmpeg's choice).
  // `input`, `index` and `warnings` must outlive the decoder. Throws
  // VideoFileError when the stream's codec cannot be decoded.
  FrameDecoder(VideoInput& input, const PacketIndex& index, const FileWarnings& warnings, int threads);

  // The picture of frame `target` (0 <= target < FrameCount). When that frame
  // gives no picture (a damaged or missing packet), the next frame that does,
  // or the last one at the end of the stream. Nothing when no frame decodes
  // at all. The picture stays valid until the next call. `then`, when known,
  // is the frame asked for next (-1: none); when reaching it will take a seek,
  // the decoder is drained at the target instead of decoding frames past it
  // that the seek would throw away. The pictures are the same either way.
  std::optional<DecodedFrame> Decode(int target, std::optional<int> then = std::nullopt);

  // FFmpeg's reason for the latest failed packet or frame, or an empty text.
  const std::string& LatestFailure() const { return latestFailure_; }

 private:
  std::optional<DecodedFrame> DecodeAsAsked(int target);
  bool CanContinueTo(int target) const;
  bool SeeksFrom(int target, int then) const;
  DecodeStart Restart(DecodeStart start);
  bool ReadOnTo(DecodeStart start);
  bool AsScanned(int packetIndex, const PacketEntry& entry) const;
  std::optional<DecodedFrame> DecodeForward(int target);
  void FeedNextPacket(int target);
  std::optional<int> NumberOf(const AVFrame& picture);
  void NoteFailure(int code, const char* what, int nearFrame);

  VideoInput& input_;
  const PacketIndex& index_;
  const FileWarnings& warnings_;
  CodecContextHandle codec_;
  PacketHandle packet_;        // the packet being read and sent
  bool packetPending_ = false; // `packet_` holds the first packet after a seek, not sent yet
  FrameHandle received_;       // the picture being received
  FrameHandle latest_;         // the latest picture kept since the last seek
  int latestFrame_ = -1;       // its frame number; -1 for none
  bool positioned_ = false;    // reading and decoding follow on from the last seek
  bool draining_ = false;      // the end of the stream was sent to the decoder
  int drainAt_ = -1;           // the frame whose packet, once sent, ends the stream early; -1 for none
  bool drainNext_ = false;     // that packet went in: the end of the stream goes next
  bool endedEarly_ = false;    // the end went in after that packet, before the stream's own end
  int nextPacket_ = 0;         // decode-order index of the next packet read
  int acceptFrom_ = 0;         // pictures numbered lower are leading pictures of the start
  int nextCountedFrame_ = 0;   // counting numbering: the number of the next picture
  int highestSkipped_ = -1;    // highest frame skipped since the seek (never decoded)
  int failureWarnings_ = 0;
  std::string latestFailure_;
};

}  // namespace cutweave::video
