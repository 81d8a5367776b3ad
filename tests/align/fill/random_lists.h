// Seeded random scene lists and the families of fill inputs the fill tests share.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// One input of a fill.
struct FillCase {
  SceneList first;
  SceneList second;
  std::int32_t skipcost;
  std::int32_t mergecost;
  std::string label;
};

// Tables of every width around the lane blocks' edges, and the rows before
// the first interior one, each both ways round.
inline std::vector<FillCase> TinyAndNarrowCases() {
  std::mt19937 random(7);
  std::vector<FillCase> cases;
  for (const std::size_t cols : {0u, 1u, 2u, 3u, 4u, 9u, 10u, 17u, 18u, 19u, 33u, 34u, 35u, 65u, 66u}) {
    for (const std::size_t rows : {0u, 1u, 2u, 3u, 20u}) {
      const auto first = RandomList(random, cols, std::uniform_int_distribution<int>(0, 40),
                                    std::uniform_int_distribution<int>(0, 3));
      const auto second = RandomList(random, rows, std::uniform_int_distribution<int>(0, 40),
                                     std::uniform_int_distribution<int>(0, 3));
      cases.push_back({first, second, 20, 25, std::to_string(cols) + " x " + std::to_string(rows)});
      cases.push_back({second, first, 20, 25, std::to_string(rows) + " x " + std::to_string(cols)});
    }
  }
  return cases;
}

// Short scenes with costs of either sign, so that ties between candidates
// are common: in even rounds some empty or backward scenes, gaps and
// overlaps (which only 32-bit lanes take), in odd ones neither backward
// scenes nor overlaps (which 16-bit keys take too).
inline std::vector<FillCase> RandomCostCases(int rounds) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> size(1, 90);
  std::uniform_int_distribution<std::int32_t> cost(-30, 60);
  std::vector<FillCase> cases;
  for (int round = 0; round < rounds; ++round) {
    const int shortest = round % 2 == 0 ? -3 : 0;
    const int widestOverlap = round % 2 == 0 ? -2 : 0;
    const auto first = RandomList(random, size(random), std::uniform_int_distribution<int>(shortest, 12),
                                  std::uniform_int_distribution<int>(widestOverlap, 3));
    const auto second = RandomList(random, size(random), std::uniform_int_distribution<int>(shortest, 12),
                                   std::uniform_int_distribution<int>(widestOverlap, 3));
    const std::int32_t skipcost = cost(random);
    cases.push_back({first, second, skipcost, cost(random), "round " + std::to_string(round)});
  }
  return cases;
}

// Lists of `count` lognormal scene lengths around 80 frames, and a second
// version with scenes deleted and one inserted.
inline std::vector<FillCase> RealisticCases(std::size_t count) {
  std::mt19937 random(99);
  std::lognormal_distribution<double> scene(std::log(80.0), 0.8);
  const auto length = [&scene](std::mt19937& source) { return static_cast<int>(scene(source)); };
  const auto noGap = [](std::mt19937&) { return 0; };
  std::vector<FillCase> cases;
  for (int round = 0; round < 4; ++round) {
    const auto first = RandomList(random, count, length, noGap);
    auto second = first;
    second.erase(second.begin() + 40);
    second.erase(second.begin() + 90, second.begin() + 93);
    second.insert(second.begin() + static_cast<std::ptrdiff_t>(count / 2), Scene{0, 7});
    cases.push_back({first, second, 20, 25, "round " + std::to_string(round)});
  }
  return cases;
}

// The largest skipcost in [0, limit) that `accepts(skipcost)` takes, by
// bisection, for a bound that takes 0 and refuses every cost past its
// largest.
template <class Accepts>
std::int64_t LargestAcceptedSkipcost(std::int64_t limit, Accepts accepts) {
  std::int64_t accepted = 0;
  std::int64_t rejected = limit;
  while (rejected - accepted > 1) {
    const std::int64_t middle = (accepted + rejected) / 2;
    (accepts(static_cast<std::int32_t>(middle)) ? accepted : rejected) = middle;
  }
  return accepted;
}

}  // namespace cutweave::testing
