// How a cell of the alignment table was reached: the move code it keeps.
#pragma once

#include <cstdint>

namespace cutweave {

// The last move of the cheapest alignment a cell stands for, in the table's
// orientation (first list = columns, second list = rows). The values 1 to 5
// are the order in which a cell's candidates are offered, which decides ties;
// every code fits in 4 bits. What each move reaches back to, adds and pairs
// is in the table of moves (moves.h); the kernels need only the codes.
enum class Move : std::uint8_t {
  Empty = 0,        // no step stored yet
  Match = 1,        // first c with second r; from (c - 1, r - 1)
  SkipFirst = 2,    // first c alone; from (c - 1, r)
  SkipSecond = 3,   // second r alone; from (c, r - 1)
  MergeFirst = 4,   // first c - 1 and c merged, with second r; from (c - 2, r - 1)
  MergeSecond = 5,  // first c, with second r - 1 and r merged; from (c - 1, r - 2)
  Start = 6,        // cell (0, 0): nothing consumed yet
};

}  // namespace cutweave
