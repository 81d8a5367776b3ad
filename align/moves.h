// The three moves of the alignment (match, skip, merge), written once against SceneGrid.
#pragma once

#include <cstdint>

#include "align/chain_step.h"
#include "align/cost.h"
#include "align/scene_grid.h"

namespace cutweave {

// Each move at (a, b) of a grid G, where a indexes G's first list and b its
// second, builds a ChainStep: invalid where the move does not apply, else
// extending G's cell the move comes from. The addition and pair helpers let
// the table rebuild a stored step from its move code alone.

// What matching first a with second b adds: the square of their length difference.
inline Cost MatchAddition(const SceneGrid& grid, std::int32_t a, std::int32_t b) {
  return MatchCost(SceneLength(grid.FirstScene(a)), SceneLength(grid.SecondScene(b)));
}

// The pair of a match of first a with second b.
inline AlignedPair MatchPair(const SceneGrid& grid, std::int32_t a, std::int32_t b) {
  return grid.MakePair(grid.FirstScene(a), grid.SecondScene(b));
}

// First a with second b; from (a - 1, b - 1).
inline ChainStep Match(const SceneGrid& grid, std::int32_t a, std::int32_t b) {
  if (!(a > 0 && b > 0)) return ChainStep();
  return ChainStep(grid.TableMove(Move::kMatch), grid.Cell(a - 1, b - 1), MatchAddition(grid, a, b),
                   MatchPair(grid, a, b));
}

// The pair of first a left without counterpart.
inline AlignedPair SkipPair(const SceneGrid& grid, std::int32_t a) { return grid.MakeFirstOnly(grid.FirstScene(a)); }

// First a alone, at `skipcost`; from (a - 1, b).
inline ChainStep Skip(const SceneGrid& grid, std::int32_t a, std::int32_t b, std::int32_t skipcost) {
  if (!(a > 0)) return ChainStep();
  return ChainStep(grid.TableMove(Move::kSkipFirst), grid.Cell(a - 1, b), SkipCost(skipcost), SkipPair(grid, a));
}

// First a - 1 and a as one span, from the start of the one to the end of the
// other: a gap between them counts towards its length.
inline Scene MergedSpan(const SceneGrid& grid, std::int32_t a) {
  return Scene{grid.FirstScene(a - 1).start, grid.FirstScene(a).end};
}

// What merging first a - 1 and a against second b adds: `mergecost` plus the
// square of the length difference.
inline Cost MergeAddition(const SceneGrid& grid, std::int32_t a, std::int32_t b, std::int32_t mergecost) {
  return MergeCost(mergecost, SceneLength(MergedSpan(grid, a)), SceneLength(grid.SecondScene(b)));
}

// The pair of the merged span of first a - 1 and a with second b.
inline AlignedPair MergePair(const SceneGrid& grid, std::int32_t a, std::int32_t b) {
  return grid.MakePair(MergedSpan(grid, a), grid.SecondScene(b));
}

// First a - 1 and a merged, with second b; from (a - 2, b - 1).
inline ChainStep Merge(const SceneGrid& grid, std::int32_t a, std::int32_t b, std::int32_t mergecost) {
  if (!(a >= 2 && b >= 1)) return ChainStep();
  return ChainStep(grid.TableMove(Move::kMergeFirst), grid.Cell(a - 2, b - 1), MergeAddition(grid, a, b, mergecost),
                   MergePair(grid, a, b));
}

}  // namespace cutweave
