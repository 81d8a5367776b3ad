// The scene lists of the alignment: the public scene types with the placeholder in front.
#pragma once

#include <vector>

#include "cutweave/scene.h"

namespace cutweave {

// The scenes of one clip in file order. Element 0 is a placeholder {0, 0}
// standing for "no scene of this list used yet" in the alignment; it is never
// output and its values are never read.
using SceneList = std::vector<Scene>;

// The rows of an alignment in path order, from the start of both clips to
// their end.
using AlignedPairList = std::vector<AlignedPair>;

}  // namespace cutweave
