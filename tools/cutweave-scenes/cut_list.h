// What an input file says about a video's scenes, before it is made into a scene list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cutweave::scenes {

struct CutList {
  std::vector<std::int64_t> cuts;          // first frames of scenes, 0-based, in file order
  std::optional<std::int64_t> frameCount;  // the video's frame count when the file gives it
  std::vector<std::string> warnings;       // what the reader noticed, for the user, each one sentence
};

}  // namespace cutweave::scenes
