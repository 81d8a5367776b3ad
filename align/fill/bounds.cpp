// Bounds every value a 32-bit or 16-bit lane fill could hold, in 64-bit arithmetic.
#include "align/fill/bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "align/cost.h"
#include "align/fill/kernels.h"

namespace cutweave {
namespace {

// Lengths and spans are kept below this size so that the difference of any
// two still fits a lane.
constexpr Cost LengthLimit = (Cost{1} << 30) - 1;
// The largest cap whose square fits a lane.
constexpr Cost LargestCap = 46'340;
constexpr Cost LaneMax = std::numeric_limits<std::int32_t>::max();
constexpr Cost LaneMin = std::numeric_limits<std::int32_t>::min();

bool FitsLengthLimit(Cost length) { return length >= -LengthLimit && length <= LengthLimit; }

// Whether every scene length and every span of two neighbours (from the
// start of the earlier to the end of the later) fits; the placeholder at
// element 0 is not read.
bool LengthsFit(std::span<const Scene> scenes) {
  for (std::size_t k = 1; k < scenes.size(); ++k) {
    if (!FitsLengthLimit(SceneLength(scenes[k]))) return false;
    if (k >= 2 && !FitsLengthLimit(SpanLength(scenes[k - 1], scenes[k]))) return false;
  }
  return true;
}

// The smallest cap with cap * cap > spread, for 0 <= spread < LargestCap^2.
Cost CapAbove(Cost spread) {
  auto cap = static_cast<Cost>(std::sqrt(static_cast<double>(spread)));
  while (cap * cap > spread) --cap;
  while (cap * cap <= spread) ++cap;
  return cap;
}

// A 16-bit fill takes scenes and spans of 0 to this many frames, so that
// any difference of two fits 16 bits and has an absolute value.
constexpr Cost NarrowLengthLimit = std::numeric_limits<std::int16_t>::max();
constexpr Cost NarrowMax = std::numeric_limits<std::int16_t>::max();

bool NarrowLengthsFit(std::span<const Scene> scenes) {
  for (std::size_t k = 1; k < scenes.size(); ++k) {
    const Cost length = SceneLength(scenes[k]);
    if (length < 0 || length > NarrowLengthLimit) return false;
    if (k >= 2) {
      const Cost span = SpanLength(scenes[k - 1], scenes[k]);
      if (span < 0 || span > NarrowLengthLimit) return false;
    }
  }
  return true;
}

}  // namespace

// Neighbouring cells, of one row or of one column, differ by at most
// step = max(|skipcost|, 2 * skipcost - mergecost): a cell is at most one
// skip dearer than its neighbour before it, and, rebuilding the last move
// of a cell's cheapest path without its last scene (a match becomes a skip,
// a merge two skips), at most max(|skipcost|, 2 * skipcost - mergecost)
// cheaper. A block of W columns reads cells of rows r - 2 to r within 2W + 2
// steps of its base cell, so every cell value it holds, as a key (cost x 8
// + code) relative to the base, lies within 8 (2W + 2) step + 7; a candidate
// adds at most 8 T^2 + 8 |mergecost| + 8 |skipcost| + 5 to one, and the scan
// of the in-row skip moves values by up to 8 W |skipcost| either way, twice.
std::optional<std::int16_t> NarrowLaneDifferenceCap(std::span<const Scene> first, std::span<const Scene> second,
                                                    std::int32_t skipcost, std::int32_t mergecost) {
  if (!NarrowLengthsFit(first) || !NarrowLengthsFit(second)) return std::nullopt;
  const Cost skip = skipcost;
  const Cost merge = mergecost;
  const Cost step = std::max(skip < 0 ? -skip : skip, 2 * skip - merge);
  const Cost beaten = std::max({Cost{0}, 2 * skip, 3 * skip - merge});
  // Large costs leave no room in 16 bits anyway; stopping here keeps the
  // square root and the sums below far from any limit.
  if (step > NarrowMax || beaten > NarrowMax) return std::nullopt;
  const Cost cap = CapAbove(beaten);
  const Cost block = NarrowLaneBlock;
  const Cost widest = 8 * (2 * block + 2) * step + 7 + 8 * cap * cap + 8 * (merge < 0 ? -merge : merge) +
                      8 * (skip < 0 ? -skip : skip) + 5 + 2 * 8 * block * (skip < 0 ? -skip : skip);
  if (widest > NarrowMax) return std::nullopt;
  return static_cast<std::int16_t>(cap);
}

// Every cell's cost is that of some path of at most K = cols + rows steps
// (padding columns included), each step adding at least min(0, skipcost,
// mergecost), and at most that of the path of skips alone; so all cells lie
// in [lowest, highest]. A candidate whose |d| reaches the cap costs at least
// lowest + min(0, mergecost) + cap^2 > highest, more than any cell: it can
// neither win nor tie, and clamping its |d| to the cap changes nothing.
// What remains is that every candidate, with the lane scan's offsets of up
// to LanePadding skips, fits 32 bits.
std::optional<std::int32_t> LaneDifferenceCap(std::span<const Scene> first, std::span<const Scene> second,
                                              std::int32_t skipcost, std::int32_t mergecost) {
  if (!LengthsFit(first) || !LengthsFit(second)) return std::nullopt;
  const Cost skip = skipcost;
  const Cost merge = mergecost;
  const auto steps = static_cast<Cost>(first.size() + second.size()) + LanePadding;
  const Cost lowest = steps * std::min({Cost{0}, skip, merge});
  const Cost highest = steps * std::max(Cost{0}, skip);
  const Cost spread = highest - lowest - std::min(Cost{0}, merge);
  if (spread >= LargestCap * LargestCap) return std::nullopt;

  const Cost cap = CapAbove(spread);
  const Cost scanOffset = LanePadding * (skip < 0 ? -skip : skip);
  const Cost largestAdded = std::max({skip, merge + cap * cap, cap * cap});
  const Cost smallestAdded = std::min({skip, merge, Cost{0}});
  if (highest + largestAdded + scanOffset > LaneMax) return std::nullopt;
  if (lowest + smallestAdded - scanOffset <= LaneMin) return std::nullopt;
  return static_cast<std::int32_t>(cap);
}

}  // namespace cutweave
