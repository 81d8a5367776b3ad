// The statistics file of a detection: every frame's scores and the verdict on it, as CSV.
#pragma once

#include <string>

#include "tools/video/scene_detection.h"

namespace cutweave::scenes {

// The CSV text: a header line, then one line per decoded frame.
std::string FormatStatistics(const Detection& detection);

}  // namespace cutweave::scenes
