// The 64-bit cost of an alignment and the saturating arithmetic that builds it.
#pragma once

#include <cstdint>
#include <limits>

#include "align/scene.h"

namespace cutweave {

// The total cost of an alignment or of one of its steps. Scene bounds are
// 32-bit, so lengths and their differences are always exact in 64 bits;
// squares and sums saturate at the 64-bit limits instead of overflowing.
// A table has fewer than 2^30 cells, so a path has fewer than 2^30 steps,
// each adding at least -2^31; and skipping every scene costs at most
// 2^30 x 2^31. So the cheapest alignment of any two prefixes lies within
// +-2^61 and never saturates: saturated values only ever belong to
// candidates that lose, and the alignment found is truly the cheapest.
using Cost = std::int64_t;

inline constexpr Cost CostMax = std::numeric_limits<Cost>::max();
inline constexpr Cost CostMin = std::numeric_limits<Cost>::min();

// a + b, clamped to [CostMin, CostMax].
constexpr Cost SaturatingAdd(Cost a, Cost b) noexcept {
  Cost sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b < 0 ? CostMin : CostMax;
  return sum;
}

// a - b, clamped to [CostMin, CostMax].
constexpr Cost SaturatingSubtract(Cost a, Cost b) noexcept {
  Cost difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return b > 0 ? CostMin : CostMax;
  return difference;
}

// d * d, clamped to CostMax.
constexpr Cost SaturatingSquare(Cost d) noexcept {
  Cost square = 0;
  if (__builtin_mul_overflow(d, d, &square)) return CostMax;
  return square;
}

// The length of the merged span from the start of `earlier` to the end of
// `later`, gap included.
constexpr Cost SpanLength(const Scene& earlier, const Scene& later) noexcept {
  return Cost{later.end} - Cost{earlier.start};
}

// d: the first length minus the second; exact for lengths of 32-bit scenes.
constexpr Cost LengthDifference(Cost firstLength, Cost secondLength) noexcept {
  return SaturatingSubtract(firstLength, secondLength);
}

// d * d for two lengths: what a match adds.
constexpr Cost MatchCost(Cost firstLength, Cost secondLength) noexcept {
  return SaturatingSquare(LengthDifference(firstLength, secondLength));
}

// What a skip adds.
constexpr Cost SkipCost(std::int32_t skipcost) noexcept { return skipcost; }

// mergecost + d * d for a merged span against one scene: what a merge adds.
constexpr Cost MergeCost(std::int32_t mergecost, Cost spanLength, Cost otherLength) noexcept {
  return SaturatingAdd(mergecost, MatchCost(spanLength, otherLength));
}

}  // namespace cutweave
