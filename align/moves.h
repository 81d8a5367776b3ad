// The three moves of the alignment (match, skip, merge), written once against SceneGrid.
#pragma once

#include <concepts>
#include <cstdint>

#include "align/chain_step.h"
#include "align/cost.h"
#include "align/scene_grid.h"

namespace cutweave {

// Each move at (a, b) of a grid G, where a indexes G's first list and b its
// second, builds a ChainStep: invalid where the move does not apply, else
// extending G's cell the move comes from. The addition and pair helpers let
// a stored step be rebuilt from its move code alone (see step_facts.h); they
// read only the lists and the making of pairs, so they serve a grid and a
// plain pair of lists alike. They take the grid's own type, so that the
// table's fill calls the grid operations directly.

// What the addition and pair helpers read: two lists of scenes and the
// making of pairs, as SceneGrid offers them.
template <class Lists>
concept ScenePairSource = requires(const Lists& lists, std::int32_t k, const Scene& scene) {
  { lists.FirstScene(k) } -> std::same_as<Scene>;
  { lists.SecondScene(k) } -> std::same_as<Scene>;
  { lists.MakeFirstOnly(scene) } -> std::same_as<AlignedPair>;
  { lists.MakePair(scene, scene) } -> std::same_as<AlignedPair>;
};

// What matching first a with second b adds: the square of their length difference.
template <ScenePairSource Grid>
inline Cost MatchAddition(const Grid& grid, std::int32_t a, std::int32_t b) {
  return MatchCost(SceneLength(grid.FirstScene(a)), SceneLength(grid.SecondScene(b)));
}

// The pair of a match of first a with second b.
template <ScenePairSource Grid>
inline AlignedPair MatchPair(const Grid& grid, std::int32_t a, std::int32_t b) {
  return grid.MakePair(grid.FirstScene(a), grid.SecondScene(b));
}

// First a with second b; from (a - 1, b - 1).
template <std::derived_from<SceneGrid> Grid>
inline ChainStep Match(const Grid& grid, std::int32_t a, std::int32_t b) {
  if (!(a > 0 && b > 0)) return ChainStep();
  return ChainStep(grid.TableMove(Move::Match), grid.Cell(a - 1, b - 1), MatchAddition(grid, a, b),
                   MatchPair(grid, a, b));
}

// The pair of first a left without counterpart.
template <ScenePairSource Grid>
inline AlignedPair SkipPair(const Grid& grid, std::int32_t a) { return grid.MakeFirstOnly(grid.FirstScene(a)); }

// First a alone, at `skipcost`; from (a - 1, b).
template <std::derived_from<SceneGrid> Grid>
inline ChainStep Skip(const Grid& grid, std::int32_t a, std::int32_t b, std::int32_t skipcost) {
  if (!(a > 0)) return ChainStep();
  return ChainStep(grid.TableMove(Move::SkipFirst), grid.Cell(a - 1, b), SkipCost(skipcost), SkipPair(grid, a));
}

// First a - 1 and a as one span, from the start of the one to the end of the
// other: a gap between them counts towards its length.
template <ScenePairSource Grid>
inline Scene MergedSpan(const Grid& grid, std::int32_t a) {
  return Scene{grid.FirstScene(a - 1).start, grid.FirstScene(a).end};
}

// What merging first a - 1 and a against second b adds: `mergecost` plus the
// square of the length difference.
template <ScenePairSource Grid>
inline Cost MergeAddition(const Grid& grid, std::int32_t a, std::int32_t b, std::int32_t mergecost) {
  return MergeCost(mergecost, SceneLength(MergedSpan(grid, a)), SceneLength(grid.SecondScene(b)));
}

// The pair of the merged span of first a - 1 and a with second b.
template <ScenePairSource Grid>
inline AlignedPair MergePair(const Grid& grid, std::int32_t a, std::int32_t b) {
  return grid.MakePair(MergedSpan(grid, a), grid.SecondScene(b));
}

// First a - 1 and a merged, with second b; from (a - 2, b - 1).
template <std::derived_from<SceneGrid> Grid>
inline ChainStep Merge(const Grid& grid, std::int32_t a, std::int32_t b, std::int32_t mergecost) {
  if (!(a >= 2 && b >= 1)) return ChainStep();
  return ChainStep(grid.TableMove(Move::MergeFirst), grid.Cell(a - 2, b - 1), MergeAddition(grid, a, b, mergecost),
                   MergePair(grid, a, b));
}

}  // namespace cutweave
