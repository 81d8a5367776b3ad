// What the video tests read from frames and files: stamps, picture hashes, differences, a plain decode, scratch and cut files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/plugin_interface.h"

namespace cutweave::testing {

// A path for file `name` in a fresh directory of the running test.
std::string ScratchFile(const std::string& name);

// Cuts the file at `path` to `fraction` of its size, as an interrupted copy leaves it.
void TruncateFile(const std::string& path, double fraction);

// The frame number stamped into a frame's luma plane, if readable.
std::optional<int> StampOf(const PVideoFrame& frame);

// A hash of the picture bytes of all three planes, row by row without padding.
std::uint64_t PictureHash(const VideoFrame& frame);

// The mean absolute difference of two frames' luma planes of equal size.
double MeanLumaDifference(const VideoFrame& a, const VideoFrame& b);

// The PictureHash of every picture of a file's first video stream, in the
// order one plain decode from start to end gives them, without seeking: the
// reference for random access. Empty when the file cannot be opened.
std::vector<std::uint64_t> SequentialHashes(const std::string& path);

// The mean value of one plane.
double MeanOfPlane(const VideoFrame& frame, int plane);

}  // namespace cutweave::testing
