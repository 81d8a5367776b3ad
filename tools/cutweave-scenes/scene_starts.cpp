// Turning cuts into scene starts and scene starts into the scene-list text.
#include "tools/cutweave-scenes/scene_starts.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

SceneStarts MakeSceneStarts(std::vector<std::int64_t> cuts, std::int64_t frameCount,
                            std::vector<std::string>& warnings) {
  if (frameCount < 1 || frameCount > std::numeric_limits<std::int32_t>::max()) {
    throw ToolError(FrameCountRangeMessage(frameCount));
  }
  // Frame 0 always starts a scene: tools that list keyframes include it, cut
  // detectors do not, and the scene list needs it either way.
  cuts.push_back(0);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  // No reader yields a frame before 0; should one ever, it belongs to no scene.
  cuts.erase(cuts.begin(), std::lower_bound(cuts.begin(), cuts.end(), 0));

  const auto beyond = std::lower_bound(cuts.begin(), cuts.end(), frameCount);
  if (beyond != cuts.end()) {
    warnings.push_back(CutsDroppedWarning(static_cast<std::size_t>(cuts.end() - beyond), *beyond, frameCount));
    cuts.erase(beyond, cuts.end());
  }

  SceneStarts scenes;
  scenes.frameCount = static_cast<std::int32_t>(frameCount);
  scenes.starts.reserve(cuts.size());
  // Every cut left lies in 0 to frameCount - 1, which fits 32 bits.
  for (const std::int64_t cut : cuts) scenes.starts.push_back(static_cast<std::int32_t>(cut));
  return scenes;
}

std::string FormatSceneList(const SceneStarts& scenes) {
  std::string text;
  // Eleven characters hold any 32-bit number and its line end.
  text.reserve((scenes.starts.size() + 1) * 11);
  const auto append = [&text](std::int32_t number) {
    char digits[std::numeric_limits<std::int32_t>::digits10 + 2];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), number);
    text.append(digits, result.ptr);
    text += '\n';
  };
  append(scenes.frameCount);
  for (const std::int32_t start : scenes.starts) append(start);
  return text;
}

}  // namespace cutweave::scenes
