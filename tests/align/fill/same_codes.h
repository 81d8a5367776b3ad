// Comparing the codes of two move grids cell by cell, for the fill tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "align/move_grid.h"

namespace cutweave::testing {

// Fails for each of the first five cells of the `cols` x `rows` grid whose
// code in `moves` differs from the one in `expected`, naming the cell.
inline void ExpectSameCodes(const MoveGrid& moves, const MoveGrid& expected, std::int32_t cols, std::int32_t rows) {
  int mismatches = 0;
  for (std::int32_t r = 0; r < rows && mismatches < 5; ++r) {
    for (std::int32_t c = 0; c < cols && mismatches < 5; ++c) {
      if (moves.Get(c, r) != expected.Get(c, r)) {
        ++mismatches;
        ADD_FAILURE() << "cell (" << c << ", " << r << "): code " << static_cast<int>(moves.Get(c, r))
                      << ", expected " << static_cast<int>(expected.Get(c, r));
      }
    }
  }
}

}  // namespace cutweave::testing
