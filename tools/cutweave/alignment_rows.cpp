// The rows of the alignment table's best path, each with the kind of its move and its own cost.
#include "tools/cutweave/alignment_rows.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>

#include "align/cost.h"

namespace cutweave {
namespace {

// The kind of row a move code of the table stands for.
RowKind KindOf(Move move) {
  switch (move) {
    case Move::SkipFirst: return RowKind::FirstOnly;
    case Move::SkipSecond: return RowKind::SecondOnly;
    case Move::MergeFirst: return RowKind::MergeFirst;
    case Move::MergeSecond: return RowKind::MergeSecond;
    default: return RowKind::Match;
  }
}

// The cell a move was made from: the moves' predecessor cells.
void StepBack(Move move, std::int32_t& c, std::int32_t& r) {
  switch (move) {
    case Move::Match: --c, --r; break;
    case Move::SkipFirst: --c; break;
    case Move::SkipSecond: --r; break;
    case Move::MergeFirst: c -= 2, --r; break;
    case Move::MergeSecond: --c, r -= 2; break;
    default: break;
  }
}

// The move codes along the best path, from its start to its end.
std::vector<Move> PathMoves(const AlignmentTable& table) {
  std::vector<Move> moves;
  std::int32_t c = table.Cols() - 1;
  std::int32_t r = table.Rows() - 1;
  for (;;) {
    const Move move = table.Moves().Get(c, r);
    if (move == Move::Start || move == Move::Empty) break;
    moves.push_back(move);
    StepBack(move, c, r);
  }
  return {moves.rbegin(), moves.rend()};
}

// The same cost arithmetic as the alignment's, so that the rows add up to its total.
RowCost CostOf(RowKind kind, const AlignedPair& pair, std::int32_t skipcost, std::int32_t mergecost) {
  switch (kind) {
    case RowKind::FirstOnly:
    case RowKind::SecondOnly: return SkipCost(skipcost);
    case RowKind::Match: return MatchCost(SceneLength(pair.first), SceneLength(pair.second));
    // A merged side is one span already; its length counts any gap inside it.
    case RowKind::MergeFirst: return MergeCost(mergecost, SceneLength(pair.first), SceneLength(pair.second));
    case RowKind::MergeSecond: return MergeCost(mergecost, SceneLength(pair.second), SceneLength(pair.first));
  }
  return 0;
}

}  // namespace

std::string_view RowKindName(RowKind kind) {
  switch (kind) {
    case RowKind::Match: return "match";
    case RowKind::MergeFirst: return "merge-first";
    case RowKind::MergeSecond: return "merge-second";
    case RowKind::FirstOnly: return "first-only";
    case RowKind::SecondOnly: return "second-only";
  }
  return "unknown";
}

// A pair's values alone cannot always tell a match from a merge with an
// empty scene, so the kinds come from the table's own move codes, walked
// along the same chain that BestPath collects.
std::vector<AlignmentRow> RowsOf(const AlignmentTable& table, std::int32_t skipcost, std::int32_t mergecost) {
  const AlignedPairList path = table.BestPath();
  const std::vector<Move> moves = PathMoves(table);
  if (moves.size() != path.size()) throw std::logic_error("The path's moves and pairs differ in number.");
  std::vector<AlignmentRow> rows(path.size());
  for (std::size_t k = 0; k < path.size(); ++k) {
    AlignmentRow& row = rows[k];
    row.kind = KindOf(moves[k]);
    row.pair = path[k];
    row.cost = CostOf(row.kind, row.pair, skipcost, mergecost);
    if (row.pair.hasFirst && row.pair.hasSecond) {
      row.d = LengthDifference(SceneLength(row.pair.first), SceneLength(row.pair.second));
    }
  }
  return rows;
}

AlignmentSummary AlignScenes(const SceneList& first, const SceneList& second, std::int32_t skipcost,
                             std::int32_t mergecost) {
  const AlignmentTable table(first, second, skipcost, mergecost);
  return {RowsOf(table, skipcost, mergecost), table.BestCost(), skipcost, mergecost};
}

bool NeedsReview(const AlignmentRow& row) {
  RowCost length = 1;
  if (row.pair.hasFirst) length = std::max(length, SceneLength(row.pair.first));
  if (row.pair.hasSecond) length = std::max(length, SceneLength(row.pair.second));
  // length is below 2^33, so the product cannot overflow for this small factor.
  return row.cost > length * kReviewCostPerFrame;
}

RowCost TotalCost(std::span<const AlignmentRow> rows) {
  RowCost total = 0;
  for (const AlignmentRow& row : rows) total = SaturatingAdd(total, row.cost);
  return total;
}

std::optional<std::int64_t> Shift(const AlignedPair& pair) {
  if (!pair.hasFirst || !pair.hasSecond) return std::nullopt;
  return std::int64_t{pair.second.start} - std::int64_t{pair.first.start};
}

std::string InclusiveRange(const Scene& scene) {
  // The report prints a half-open scene by its first and last frame; end - 1
  // is taken in 64 bits so that the smallest 32-bit end prints exactly.
  return std::to_string(scene.start) + "..." + std::to_string(std::int64_t{scene.end} - 1);
}

}  // namespace cutweave
