// Scene-list texts of seeded random scene lengths, for alignments with matches, merges and skips.
#pragma once

#include <random>
#include <string>

namespace cutweave::testing {

// A scene-list file's text: `scenes` scenes of seeded random lengths from 1
// to `longest` frames; two such lists align with matches, merges and skips,
// and so with blank positions.
inline std::string RandomSceneList(unsigned seed, int scenes, int longest = 120) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(1, longest);
  std::string boundaries;
  int frame = 0;
  for (int k = 0; k < scenes; ++k) {
    boundaries += " " + std::to_string(frame);
    frame += length(random);
  }
  return std::to_string(frame) + boundaries + "\n";
}

}  // namespace cutweave::testing
