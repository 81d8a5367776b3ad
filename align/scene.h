// The scene types shared by the reader, the alignment and its outputs.
#pragma once

#include <cstdint>
#include <vector>

namespace cutweave {

// A half-open range of frame numbers of one clip: `end` is the first frame
// after the scene. Scenes are taken as their file gives them, so a scene may
// be empty or have `end` below `start`.
struct Scene {
  std::int32_t start = 0;
  std::int32_t end = 0;

  friend bool operator==(const Scene&, const Scene&) = default;
};

// The scenes of one clip in file order. Element 0 is a placeholder {0, 0}
// standing for "no scene of this list used yet" in the alignment; it is never
// output and its values are never read.
using SceneList = std::vector<Scene>;

// One row of an alignment. An absent side has both bounds 0. `first` always
// belongs to the first clip and `second` to the second.
struct AlignedPair {
  bool hasFirst = false;
  bool hasSecond = false;
  Scene first;
  Scene second;

  friend bool operator==(const AlignedPair&, const AlignedPair&) = default;
};

// The rows of an alignment in path order, from the start of both clips to
// their end.
using AlignedPairList = std::vector<AlignedPair>;

}  // namespace cutweave
