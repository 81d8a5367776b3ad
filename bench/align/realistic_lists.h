// Generated pairs of scene lists shaped like two versions of one video.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "align/scene.h"

namespace cutweave {

// Contiguous scenes of the given lengths after the placeholder.
inline SceneList ScenesOfLengths(const std::vector<std::int32_t>& lengths) {
  SceneList scenes{{0, 0}};
  std::int32_t at = 0;
  for (const std::int32_t length : lengths) {
    scenes.push_back({at, at + length});
    at += length;
  }
  return scenes;
}

// N scene lengths, lognormal around 80 frames, and a second version of
// them with about 2 % of scenes deleted, 2 % inserted, 2 % split, 2 %
// merged with the next, and every length jittered by up to 2 frames.
inline std::pair<SceneList, SceneList> RealisticPair(std::size_t count, std::uint32_t seed = 1) {
  std::mt19937 random(seed);
  std::lognormal_distribution<double> sceneLength(std::log(80.0), 0.7);
  const auto drawLength = [&] { return std::max<std::int32_t>(1, static_cast<std::int32_t>(sceneLength(random))); };
  std::vector<std::int32_t> first;
  for (std::size_t k = 0; k < count; ++k) first.push_back(drawLength());

  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::int32_t> jitter(-2, 2);
  std::vector<std::int32_t> second;
  for (std::size_t k = 0; k < first.size(); ++k) {
    const int edit = percent(random);
    std::int32_t length = first[k];
    if (edit < 2) continue;                         // deleted
    if (edit < 4) second.push_back(drawLength());   // inserted before
    if (edit >= 4 && edit < 6 && length >= 4) {     // split in two
      second.push_back(length / 2);
      length -= length / 2;
    } else if (edit >= 6 && edit < 8 && k + 1 < first.size()) {  // merged with the next
      length += first[++k];
    }
    second.push_back(std::max<std::int32_t>(1, length + jitter(random)));
  }
  return {ScenesOfLengths(first), ScenesOfLengths(second)};
}

}  // namespace cutweave
