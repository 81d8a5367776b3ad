// The scene and the aligned row of a scene, the values every part of the library speaks in.
#pragma once

#include <cstdint>

namespace cutweave {

// A half-open range of frame numbers of one clip: `end` is the first frame
// after the scene. Scenes are taken as their file gives them, so a scene may
// be empty or have `end` below `start`.
struct Scene {
  std::int32_t start = 0;
  std::int32_t end = 0;

  friend bool operator==(const Scene&, const Scene&) = default;
};

// The length of a scene, end - start: exact in 64 bits, negative for a scene
// whose end lies before its start.
constexpr std::int64_t SceneLength(const Scene& scene) noexcept {
  return std::int64_t{scene.end} - std::int64_t{scene.start};
}

// The last frame of a scene, end - 1, the inclusive form in which the report
// and the map print it. Taken in 64 bits so that a scene ending at the
// smallest 32-bit value still has an exact last frame.
constexpr std::int64_t LastFrame(const Scene& scene) noexcept { return std::int64_t{scene.end} - 1; }

// One row of an alignment. An absent side has both bounds 0. `first` always
// belongs to the first clip and `second` to the second; a merged side is one
// span from the start of one scene to the end of the next.
struct AlignedPair {
  bool hasFirst = false;
  bool hasSecond = false;
  Scene first;
  Scene second;

  friend bool operator==(const AlignedPair&, const AlignedPair&) = default;
};

}  // namespace cutweave
