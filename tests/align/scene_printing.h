// Readable test output for scenes and aligned pairs.
#pragma once

#include <ostream>

#include "align/scene.h"

namespace cutweave {

inline void PrintTo(const Scene& scene, std::ostream* out) { *out << "{" << scene.start << ", " << scene.end << "}"; }

inline void PrintTo(const AlignedPair& pair, std::ostream* out) {
  if (pair.hasFirst) {
    PrintTo(pair.first, out);
  } else {
    *out << "none";
  }
  *out << " / ";
  if (pair.hasSecond) {
    PrintTo(pair.second, out);
  } else {
    *out << "none";
  }
}

}  // namespace cutweave
