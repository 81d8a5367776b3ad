// The two-list grid through which the moves see an alignment table.
#pragma once

#include <cstdint>

#include "align/cell_step.h"
#include "align/move.h"
#include "align/scene.h"

namespace cutweave {

// Two lists of scenes, a grid of cells holding steps, and the making of pairs.
// The table is one grid; its swapped view shows the same table with the two
// lists exchanged, so that a move written for the first list serves the
// second unchanged. Indices are tested: a bad one throws std::out_of_range.
class SceneGrid {
 public:
  // The step held by cell (c, r): c indexes this grid's first list, r its second.
  virtual CellStep Cell(std::int32_t c, std::int32_t r) const = 0;
  // Element k of this grid's first list.
  virtual Scene FirstScene(std::int32_t k) const = 0;
  // Element k of this grid's second list.
  virtual Scene SecondScene(std::int32_t k) const = 0;
  // A pair with only the side of this grid's second list present.
  virtual AlignedPair MakeSecondOnly(const Scene& second) const = 0;
  // A pair with only the side of this grid's first list present.
  virtual AlignedPair MakeFirstOnly(const Scene& first) const = 0;
  // A pair of a scene of this grid's first list with one of its second.
  virtual AlignedPair MakePair(const Scene& first, const Scene& second) const = 0;
  // The code under which the table keeps a move made on this grid.
  virtual Move TableMove(Move move) const = 0;

 protected:
  SceneGrid() = default;
  SceneGrid(const SceneGrid&) = default;
  SceneGrid& operator=(const SceneGrid&) = default;
  ~SceneGrid() = default;
};

}  // namespace cutweave
