// One step of an alignment's best path: its move, its cell, its pair and what it costs.
#pragma once

#include <cstdint>
#include <vector>

#include "align/cost.h"
#include "align/move.h"
#include "align/scene.h"

namespace cutweave {

// The step that fills cell (column, row) of a table, column and row counting
// the scenes of each list used so far (so the placeholder is cell 0). The
// move names the scenes it takes: those between its predecessor cell (see
// PredecessorOffset) and this one.
struct PathStep {
  Move move = Move::Match;
  std::int32_t column = 0;
  std::int32_t row = 0;
  AlignedPair pair;
  Cost cost = 0;  // what this step adds to the cost of its predecessor

  friend bool operator==(const PathStep&, const PathStep&) = default;
};

using PathStepList = std::vector<PathStep>;

}  // namespace cutweave
