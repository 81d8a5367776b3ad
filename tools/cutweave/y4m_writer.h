// A YUV4MPEG2 stream writer for 4:2:0 frames, to a file or to standard output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/plugin_interface.h"

namespace cutweave {

// The path that names standard output.
inline constexpr const char* kStandardOutput = "-";

// Writes a header, then frames of the header's size. Output is buffered;
// every failure throws CommandError naming the output, so a stream never
// holds a frame that disagrees with its header.
class Y4mWriter {
 public:
  // Creates or empties the file at `path`, or takes standard output for "-".
  explicit Y4mWriter(const std::string& path);
  ~Y4mWriter();
  Y4mWriter(const Y4mWriter&) = delete;
  Y4mWriter& operator=(const Y4mWriter&) = delete;

  // "YUV4MPEG2 W H F Ip A0:0 C420jpeg". Only YV12 and I420 clips, whose
  // frames are planar 4:2:0, can be written.
  void WriteHeader(const VideoInfo& vi);
  // "FRAME", then the Y, U and V planes row by row without pitch padding.
  // `frameNumber` names the frame in the error for planes that do not have
  // the header's sizes.
  void WriteFrame(const VideoFrame& frame, int frameNumber);
  // Flushes and closes; throws when anything written did not arrive.
  void Close();

 private:
  void Write(const void* data, std::size_t size);
  void WritePlane(const VideoFrame& frame, int plane, int width, int height);

  std::string name;  // for messages: the path, or "standard output"
  std::FILE* out = nullptr;
  bool ownsFile = false;
  int width = 0;
  int height = 0;
  std::vector<BYTE> padded;  // one row of a chroma plane widened to the stream's size
};

}  // namespace cutweave
