// The convert command: any known scene or keyframe file to a scene list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/cutweave-scenes/input_format.h"
#include "tools/cutweave-scenes/scene_starts.h"
#include "tools/cutweave-scenes/text_file.h"

namespace cutweave::scenes {

struct ConvertOptions {
  std::optional<std::int64_t> frames;  // --frames: the video's frame count
  std::optional<std::string> video;    // --video: a video whose decoded frames give the count
  std::optional<double> fps;           // --fps: frames per second, for inputs that give times
  bool oneBased = false;               // --one-based: a plain list counts frames from 1
};

struct ConvertResult {
  InputFormat format;
  SceneStarts scenes;
  std::vector<std::string> warnings;  // for the user, each one sentence
};

// The scene list of `file`. The frame count is the file's own when it gives
// one (--frames or --video must then agree with it), else --frames, else the
// decoded frames of --video; throws ToolError when none is known, when the file
// cannot be read, or when an option the format needs is missing.
ConvertResult Convert(const TextFile& file, const ConvertOptions& options);

}  // namespace cutweave::scenes
