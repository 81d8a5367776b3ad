// Seeded random scene lists for the fill tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>

#include "align/scene.h"

namespace cutweave::testing {

// A list of `count` scenes after a placeholder of arbitrary values; lengths
// from `length`, gaps (negative ones overlap) from `gap`.
template <class LengthDistribution, class GapDistribution>
SceneList RandomList(std::mt19937& random, std::size_t count, LengthDistribution length, GapDistribution gap) {
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
  SceneList list{{any(random), any(random)}};
  std::int64_t at = 0;
  for (std::size_t k = 0; k < count; ++k) {
    at += gap(random);
    const std::int64_t end = at + length(random);
    list.push_back({static_cast<std::int32_t>(at), static_cast<std::int32_t>(end)});
    at = end;
  }
  return list;
}

// Lengths drawn uniformly from [low, high], with no gaps.
inline SceneList UniformList(std::mt19937& random, std::size_t count, int low, int high) {
  return RandomList(random, count, std::uniform_int_distribution<int>(low, high), [](std::mt19937&) { return 0; });
}

}  // namespace cutweave::testing
