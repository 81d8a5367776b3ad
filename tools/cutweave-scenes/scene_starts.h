// The scene list cutweave-scenes writes: the frame count, then the first frame of every scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cutweave::scenes {

struct SceneStarts {
  std::int32_t frameCount = 0;        // the frame after the last scene
  std::vector<std::int32_t> starts;   // increasing, starting with 0, all below frameCount
};

// The scene starts for `cuts` (any order, repeats allowed) in a video of
// `frameCount` frames: sorted, without repeats, with 0 always first. Cuts at or
// beyond the count are dropped with one warning appended to `warnings`.
// Throws ToolError when the count is outside 1 to 2^31 - 1, which the scene
// list's 32-bit numbers cannot hold.
SceneStarts MakeSceneStarts(std::vector<std::int64_t> cuts, std::int64_t frameCount,
                            std::vector<std::string>& warnings);

// The scene list as text: one number per line, each ended by "\n".
std::string FormatSceneList(const SceneStarts& scenes);

}  // namespace cutweave::scenes
