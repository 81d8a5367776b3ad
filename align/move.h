// How a cell of the alignment table was reached: the move code it keeps.
#pragma once

#include <cstdint>

namespace cutweave {

// The last move of the cheapest alignment a cell stands for, in the table's
// orientation (first list = columns, second list = rows). The values 1 to 5
// are the order in which a cell's candidates are offered, which decides ties;
// every code fits in 4 bits.
enum class Move : std::uint8_t {
  Empty = 0,        // no step stored yet
  Match = 1,        // first c with second r; from (c - 1, r - 1)
  SkipFirst = 2,    // first c alone; from (c - 1, r)
  SkipSecond = 3,   // second r alone; from (c, r - 1)
  MergeFirst = 4,   // first c - 1 and c merged, with second r; from (c - 2, r - 1)
  MergeSecond = 5,  // first c, with second r - 1 and r merged; from (c - 1, r - 2)
  Start = 6,        // cell (0, 0): nothing consumed yet
};

// The same move seen with the two lists exchanged.
constexpr Move Swapped(Move move) noexcept {
  switch (move) {
    case Move::SkipFirst: return Move::SkipSecond;
    case Move::SkipSecond: return Move::SkipFirst;
    case Move::MergeFirst: return Move::MergeSecond;
    case Move::MergeSecond: return Move::MergeFirst;
    default: return move;
  }
}

// How far back a move reaches: its predecessor cell lies `columns` to the
// left and `rows` above the cell it fills.
struct CellOffset {
  std::int32_t columns = 0;
  std::int32_t rows = 0;
};

// The predecessor offset of each move; Empty and Start have none.
constexpr CellOffset PredecessorOffset(Move move) noexcept {
  switch (move) {
    case Move::Match: return {1, 1};
    case Move::SkipFirst: return {1, 0};
    case Move::SkipSecond: return {0, 1};
    case Move::MergeFirst: return {2, 1};
    case Move::MergeSecond: return {1, 2};
    default: return {0, 0};
  }
}

}  // namespace cutweave
