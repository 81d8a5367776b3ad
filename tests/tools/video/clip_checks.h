// What the video clip tests read from frames: stamps, picture hashes, differences, and scratch files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/plugin_interface.h"

namespace cutweave::testing {

// A path for file `name` in a fresh directory of the running test.
std::string ScratchFile(const std::string& name);

// The frame number stamped into a frame's luma plane, if readable.
std::optional<int> StampOf(const PVideoFrame& frame);

// A hash of the picture bytes of all three planes, row by row without padding.
std::uint64_t PictureHash(const VideoFrame& frame);

// The mean absolute difference of two frames' luma planes of equal size.
double MeanLumaDifference(const VideoFrame& a, const VideoFrame& b);

// The mean value of one plane.
double MeanOfPlane(const VideoFrame& frame, int plane);

}  // namespace cutweave::testing
