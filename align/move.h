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

// How far back a move reaches: its predecessor cell lies `columns` to the
// left and `rows` above the cell it fills.
struct CellOffset {
  std::int32_t columns = 0;
  std::int32_t rows = 0;
};

// The predecessor offset of each move; kEmpty and kStart have none.
constexpr CellOffset PredecessorOffset(Move move) noexcept {
  switch (move) {
    case Move::kMatch: return {1, 1};
    case Move::kSkipFirst: return {1, 0};
    case Move::kSkipSecond: return {0, 1};
    case Move::kMergeFirst: return {2, 1};
    case Move::kMergeSecond: return {1, 2};
    default: return {0, 0};
  }
}

}  // namespace cutweave
