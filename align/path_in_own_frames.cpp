// The walk that restates the best path of a table over lists in time units by scene index, in the lists' own frames.
#include "align/duration_alignment.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "align/alignment_table.h"
#include "align/checks.h"
#include "align/move.h"

namespace cutweave {

// Walks the table's move codes back from the last cell, then rebuilds each step's pair from the
// lists passed in. The table supplies only moves and cells, so these lists may count in other
// units but must match its column and row counts, placeholders included; otherwise
// std::logic_error is thrown. An Empty last cell gives an empty path.
AlignedPairList PathInOwnFrames(const AlignmentTable& table, const SceneList& first, const SceneList& second) {
  if (static_cast<std::int64_t>(first.size()) != table.Cols() || static_cast<std::int64_t>(second.size()) != table.Rows())
    throw std::logic_error("The lists to restate a path in differ in size from the table's.");
  // The cells along the path, from its end back to (0, 0), with their moves.
  struct Step {
    Move move;
    std::int32_t c;
    std::int32_t r;
  };
  std::vector<Step> steps;
  std::int32_t c = table.Cols() - 1;
  std::int32_t r = table.Rows() - 1;
  for (;;) {
    const Move move = table.Moves().Get(c, r);
    if (move == Move::Start || move == Move::Empty) break;
    steps.push_back({move, c, r});
    // A MergeFirst at (5, 4) uses up two scenes of the first list and one of the second, so the
    // walk goes on at (3, 3).
    const CellOffset back = PredecessorOffset(move);
    c -= back.columns;
    r -= back.rows;
  }
  CheckPairListGrowth(0, steps.size());
  const auto scene = [](const SceneList& list, std::int32_t k) { return list[CheckedIndex(k, list.size())]; };
  // Scenes {10, 20} and {25, 40} merge to {10, 40}, the gap included.
  const auto span = [&](const SceneList& list, std::int32_t k) {
    return Scene{scene(list, k - 1).start, scene(list, k).end};
  };
  AlignedPairList path;
  path.reserve(steps.size());
  // The steps were gathered from the end, so reading them in reverse puts the pairs in clip order.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    switch (step->move) {
      case Move::Match: path.push_back({true, true, scene(first, step->c), scene(second, step->r)}); break;
      case Move::SkipFirst: path.push_back({true, false, scene(first, step->c), Scene{}}); break;
      case Move::SkipSecond: path.push_back({false, true, Scene{}, scene(second, step->r)}); break;
      case Move::MergeFirst: path.push_back({true, true, span(first, step->c), scene(second, step->r)}); break;
      case Move::MergeSecond: path.push_back({true, true, scene(first, step->c), span(second, step->r)}); break;
      default: break;
    }
  }
  return path;
}

}  // namespace cutweave
