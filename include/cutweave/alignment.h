// Aligning two scene lists: the cheapest sequence of matches, skips and merges, row by row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cutweave/scene.h"

namespace cutweave {

// The costs the Cutweave script function takes when a call leaves them out.
inline constexpr std::int32_t DefaultSkipCost = 20;
inline constexpr std::int32_t DefaultMergeCost = 25;

// What leaving a scene without counterpart costs, and the fixed part of what
// merging two neighbouring scenes of one list costs. Neither is checked: zero
// and negative costs take part in the sums like any other value.
struct AlignmentCosts {
  std::int32_t skipcost = DefaultSkipCost;
  std::int32_t mergecost = DefaultMergeCost;

  friend bool operator==(const AlignmentCosts&, const AlignmentCosts&) = default;
};

// How a row came about: a match of one scene of each list, a merge of two
// neighbouring scenes of one list against one scene of the other (named after
// the list whose scenes were merged), or a scene present in one list only.
enum class RowKind { Match, MergeFirst, MergeSecond, FirstOnly, SecondOnly };

// "match", "merge-first", "merge-second", "first-only" or "second-only".
std::string_view RowKindName(RowKind kind);

// Which scenes of one list a row takes: `count` scenes (0, 1 or 2) from index
// `start`, counted from 0 in the list as it was passed. A side the row does
// not have takes none; its `start` is then the index of the list's next scene.
struct SceneIndices {
  std::int32_t start = 0;
  std::int32_t count = 0;

  friend bool operator==(const SceneIndices&, const SceneIndices&) = default;
};

// One row of an alignment, with everything the row knows.
struct AlignmentRow {
  RowKind kind = RowKind::Match;
  AlignedPair pair;               // the row's scenes, a merged side as one span
  std::int64_t cost = 0;          // its own cost: d * d, the skip cost, or the merge cost + d * d
  std::optional<std::int64_t> d;  // first length - second length, for rows with both sides
  SceneIndices firstScenes;       // the scenes of the first list it takes
  SceneIndices secondScenes;      // and of the second

  friend bool operator==(const AlignmentRow&, const AlignmentRow&) = default;
};

// Second start - first start, for a pair with both sides: how far the second
// clip's scene lies behind the first's.
constexpr std::optional<std::int64_t> Shift(const AlignedPair& pair) noexcept {
  if (!pair.hasFirst || !pair.hasSecond) return std::nullopt;
  return std::int64_t{pair.second.start} - std::int64_t{pair.first.start};
}

// A whole alignment: its rows from the start of both clips to their end, the
// sum of their costs, and the costs it was made with.
struct Alignment {
  std::vector<AlignmentRow> rows;
  std::int64_t totalCost = 0;
  AlignmentCosts costs;
};

// The cheapest alignment of two scene lists, exactly as the plug-in aligns
// them: among alignments of equal cost, a row's last move is chosen in the
// order match, skip of a first scene, skip of a second scene, merge of two
// first scenes, merge of two second scenes. Every scene of both lists stands
// in exactly one row, in list order. Costs are exact 64-bit sums. Throws
// std::length_error when (first.size() + 1) x (second.size() + 1) exceeds
// 1,073,741,823 cells, and std::bad_alloc when memory runs out.
Alignment Align(std::span<const Scene> first, std::span<const Scene> second, AlignmentCosts costs = {});

// The cheapest alignment of two lists of scene lengths, as Align aligns the
// scenes they describe laid end to end from 0. For aligning by another
// measure than frames (durations in one time base, say) and then finding
// each row's scenes by its indices (see PairIn); the rows' pairs are in that
// measure. Throws std::out_of_range when a list's lengths add up beyond the
// 32-bit range, and what Align throws.
Alignment AlignLengths(std::span<const std::int32_t> firstLengths, std::span<const std::int32_t> secondLengths,
                       AlignmentCosts costs = {});

// What a row of `kind` costs whose sides are `firstLength` and
// `secondLength` long (a merged side as its whole span): the skip cost for
// a one-sided row, d * d for a match and the merge cost + d * d for a merge,
// d being firstLength - secondLength; saturated at the 64-bit limits as
// Align's sums are.
std::int64_t RowCost(RowKind kind, std::int64_t firstLength, std::int64_t secondLength, AlignmentCosts costs);

// The rows' pairs in row order: what the report and the comparison clip show.
std::vector<AlignedPair> Pairs(std::span<const AlignmentRow> rows);

// The pair a row stands for in two scene lists that its indices count in
// (the lists it was aligned from, or lists of the same scenes in other
// units): each side from the start of its first scene to the end of its
// last, absent where it takes none. Throws std::out_of_range for an index
// outside its list.
AlignedPair PairIn(const AlignmentRow& row, std::span<const Scene> first, std::span<const Scene> second);

}  // namespace cutweave
