// Scene-list texts of seeded random scene lengths, for alignments with matches, merges and skips.
#pragma once

#include <fstream>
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

// Writes a scene-list file of 1 to 12 scenes of 1 to 60 frames drawn from
// `random`, replacing what was there; gives its frame count.
inline int WriteRandomSceneList(std::mt19937& random, const std::string& file) {
  std::uniform_int_distribution<int> scenes(1, 12), length(1, 60);
  std::string starts;
  int start = 0;
  for (int s = scenes(random); s > 0; --s) {
    starts += " " + std::to_string(start);
    start += length(random);
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::to_string(start) + starts + "\n";
  return start;
}

}  // namespace cutweave::testing
