// A video file named on a command line: "FILE", or "FILE#N" for its stream N.
#pragma once

#include <string>
#include <string_view>

namespace cutweave::video {

struct VideoFileName {
  std::string path;
  int stream = -1;  // -1: the file's first video stream
};

// Reads "FILE#N" as stream N (numbered from 0, as FFmpeg lists them) of FILE,
// unless a file is named "FILE#N" itself; any other text is a file name whole.
VideoFileName ParseVideoFileName(std::string_view text);

}  // namespace cutweave::video
