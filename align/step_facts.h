// What one step of an alignment takes and adds, rebuilt from its move and cell alone.
#pragma once

#include <cstdint>

#include "align/checks.h"
#include "align/cost.h"
#include "align/move.h"
#include "align/path_step.h"
#include "align/scene.h"

namespace cutweave {

// Two scene lists (each with its placeholder) as the moves see a grid's
// lists, without a table behind them. With `Exchanged` the roles of the two
// lists swap, as in the table's swapped view, and the pairs it makes still
// come out with the first list's scene as `first`. Indices are tested.
template <bool Exchanged>
class ListPair {
 public:
  ListPair(const SceneList& first, const SceneList& second) noexcept : first_(first), second_(second) {}

  Scene FirstScene(std::int32_t k) const { return CheckedElement(Exchanged ? second_ : first_, k); }
  Scene SecondScene(std::int32_t k) const { return CheckedElement(Exchanged ? first_ : second_, k); }
  AlignedPair MakeFirstOnly(const Scene& scene) const {
    return Exchanged ? AlignedPair{false, true, Scene{}, scene} : AlignedPair{true, false, scene, Scene{}};
  }
  AlignedPair MakePair(const Scene& mine, const Scene& other) const {
    return Exchanged ? AlignedPair{true, true, other, mine} : AlignedPair{true, true, mine, other};
  }
  // The same lists with their roles exchanged.
  ListPair<!Exchanged> Swapped() const noexcept { return {first_, second_}; }

 private:
  const SceneList& first_;
  const SceneList& second_;
};

// What the step of `move` into cell (c, r) adds to its predecessor's cost:
// the match's square, the skip cost, or the merge cost plus the square.
// Empty and Start add nothing.
Cost StepAddition(const ListPair<false>& lists, std::int32_t skipcost, std::int32_t mergecost, Move move,
                  std::int32_t c, std::int32_t r);

// The pair the step of `move` into cell (c, r) adds; Empty and Start add an
// empty pair.
AlignedPair StepPair(const ListPair<false>& lists, Move move, std::int32_t c, std::int32_t r);

// The whole step of `move` into cell (c, r).
PathStep MakePathStep(const ListPair<false>& lists, std::int32_t skipcost, std::int32_t mergecost, Move move,
                      std::int32_t c, std::int32_t r);

}  // namespace cutweave
