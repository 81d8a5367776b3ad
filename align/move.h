// How a cell of the alignment table was reached: the move code it keeps.
#pragma once

#include <cstdint>

namespace cutweave {

// The last move of the cheapest alignment a cell stands for, in the table's
// orientation (first list = columns, second list = rows). The values 1 to 5
// are the order in which a cell's candidates are offered, which decides ties;
// every code fits in 4 bits.
enum class Move : std::uint8_t {
  kEmpty = 0,        // no step stored yet
  kMatch = 1,        // first c with second r; from (c - 1, r - 1)
  kSkipFirst = 2,    // first c alone; from (c - 1, r)
  kSkipSecond = 3,   // second r alone; from (c, r - 1)
  kMergeFirst = 4,   // first c - 1 and c merged, with second r; from (c - 2, r - 1)
  kMergeSecond = 5,  // first c, with second r - 1 and r merged; from (c - 1, r - 2)
  kStart = 6,        // cell (0, 0): nothing consumed yet
};

// The same move seen with the two lists exchanged.
constexpr Move Swapped(Move move) noexcept {
  switch (move) {
    case Move::kSkipFirst: return Move::kSkipSecond;
    case Move::kSkipSecond: return Move::kSkipFirst;
    case Move::kMergeFirst: return Move::kMergeSecond;
    case Move::kMergeSecond: return Move::kMergeFirst;
    default: return move;
  }
}

}  // namespace cutweave
