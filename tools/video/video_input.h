// The demuxer side of a video file: opening it, choosing its video stream, scanning, seeking and reading packets.
#pragma once

#include <string>
#include <vector>

#include "tools/video/ffmpeg_handles.h"
#include "tools/video/packet_index.h"

namespace cutweave::video {

class VideoInput {
 public:
  // Opens `path` and chooses stream `stream` (-1: the first video stream).
  // Throws VideoFileError naming the file and FFmpeg's reason.
  VideoInput(std::string path, int stream);

  const std::string& Path() const { return path_; }
  const AVStream& Stream() const { return *format_->streams[streamIndex_]; }

  // Every packet of the stream in decode order, read from the current
  // position (the start, after opening) to the end without decoding.
  std::vector<PacketEntry> ScanPackets();

  // Moves reading to the keyframe at or before `packet`'s timestamp, as far as
  // the demuxer can tell; false when it refuses.
  bool SeekTo(const PacketEntry& packet);

  // Moves reading to the start of the file; false when the demuxer refuses.
  bool SeekToStart();

  // Opens the file afresh, so that reading starts at its first packet.
  void Reopen() { Open(); }

  // The next packet of the stream, or false at the end of the file (or where
  // a damaged file can no longer be read).
  bool ReadPacket(AVPacket& packet);

 private:
  void Open();

  std::string path_;
  int requestedStream_;
  InputFormatHandle format_;
  int streamIndex_ = -1;
};

// The entry a scanned or freshly read packet makes in the index.
PacketEntry EntryOf(const AVPacket& packet);

}  // namespace cutweave::video
