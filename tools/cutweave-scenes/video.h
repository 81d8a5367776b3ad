// Reading videos with FFmpeg's libraries: frame counts, and scene detection over every decoded picture.
#pragma once

#include <cstdint>
#include <string>

#include "tools/video/scene_detection.h"

namespace cutweave::scenes {

// Whether this build can read videos at all (it was built with FFmpeg's libraries).
bool VideoSupported();

// The frame count a clip over the video `name` has in the cutweave command:
// `name` is FILE for its first video stream or FILE#N for its stream N, and
// its frames are numbered as the clip numbers them. Throws ToolError naming
// the file when it cannot be read or decodes to nothing, or when this build
// cannot read videos.
std::int64_t CountVideoFrames(const std::string& name);

// Runs every frame of the video `name` (FILE or FILE#N, as for
// CountVideoFrames) through the cut detector. A damaged file gives warnings, and its
// frames that give no picture are left out of the detection but keep their
// numbers. Throws ToolError naming the file when it cannot be read or holds
// no frame, or when this build cannot read videos.
Detection DetectScenes(const std::string& name, const DetectOptions& options);

}  // namespace cutweave::scenes
