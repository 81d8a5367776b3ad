// The aligned rows with their kind and own cost, as the map and the HTML report show them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "align/alignment_table.h"
#include "align/cost.h"
#include "align/scene.h"

namespace cutweave {

// The cost of one row or of a whole alignment: the alignment's own 64-bit cost.
using RowCost = Cost;

// How a row came about: a match, a merge of two neighbouring scenes of one
// list against one scene of the other, or a scene present in one list only.
enum class RowKind { Match, MergeFirst, MergeSecond, FirstOnly, SecondOnly };

// "match", "merge-first", "merge-second", "first-only" or "second-only".
std::string_view RowKindName(RowKind kind);

// One aligned row: its pair as the path gives it and what the row costs.
struct AlignmentRow {
  RowKind kind = RowKind::Match;
  AlignedPair pair;
  RowCost cost = 0;                 // d * d, the skip cost, or the merge cost + d * d
  std::optional<RowCost> d;         // first length - second length, for rows with both sides
};

// The whole alignment: its rows in path order, its total and the costs used.
struct AlignmentSummary {
  std::vector<AlignmentRow> rows;
  RowCost totalCost = 0;
  std::int32_t skipcost = 0;
  std::int32_t mergecost = 0;
};

// Aligns the two lists (each with its placeholder at element 0) with the
// alignment table, as the plug-in does: the rows of its best path, in path
// order, each of the kind of the move the table stored for it, and the
// table's own total. The table's errors pass through unchanged.
AlignmentSummary AlignScenes(const SceneList& first, const SceneList& second, std::int32_t skipcost,
                             std::int32_t mergecost);

// The rows of the best path of a filled table made with these costs.
std::vector<AlignmentRow> RowsOf(const AlignmentTable& table, std::int32_t skipcost, std::int32_t mergecost);

// Rows costing more than this per frame of their longer side are marked for
// review: a match is marked when |d| exceeds the square root of its length.
inline constexpr RowCost kReviewCostPerFrame = 1;

// Whether the row's cost is high relative to its length (see kReviewCostPerFrame).
bool NeedsReview(const AlignmentRow& row);

// The sum of the rows' costs, saturated at the 64-bit limits.
RowCost TotalCost(std::span<const AlignmentRow> rows);

// Second start - first start, for a pair with both sides.
std::optional<std::int64_t> Shift(const AlignedPair& pair);

// The report's inclusive form of a scene: "start...end-1".
std::string InclusiveRange(const Scene& scene);

}  // namespace cutweave
