// A YUV4MPEG2 stream writer for 4:2:0 frames, to a file or to standard output.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_interface.h"
#include "support/output_file.h"

namespace cutweave {

// Writes a header, then frames of the header's size. Output is buffered; a
// write failure throws OutputFileError and a frame that disagrees with the
// header CommandError, so a stream never holds such a frame, and a file
// replaces its target only once Close() has written all of it.
class Y4mWriter {
 public:
  // Opens the way to the file at `path` (see OutputFile), or to standard
  // output for "-".
  explicit Y4mWriter(const std::string& path);

  // "YUV4MPEG2 W H F Ip A C420jpeg", A the pixel aspect ratio
  // `aspectNumerator`:`aspectDenominator` when it is known and not square,
  // else A0:0 (unknown) as before. Only YV12 and I420 clips, whose frames are
  // planar 4:2:0, can be written.
  void WriteHeader(const VideoInfo& vi, int aspectNumerator = 0, int aspectDenominator = 0);
  // "FRAME", then the Y, U and V planes row by row without pitch padding.
  // `frameNumber` names the frame in the error for planes that do not have
  // the header's sizes.
  void WriteFrame(const VideoFrame& frame, int frameNumber);
  // Writes out everything and puts the file in place; throws when anything
  // written did not arrive.
  void Close();

 private:
  void Write(const void* data, std::size_t size);
  void WritePlane(const VideoFrame& frame, int plane, int width, int height);

  OutputFile out_;
  int width_ = 0;
  int height_ = 0;
  std::vector<BYTE> padded_;  // one row of a chroma plane widened to the stream's size
};

}  // namespace cutweave
