// Tests of the packed move codes: every cell keeps its own nibble.
#include "align/move_grid.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace cutweave {
namespace {

Move CodeFor(std::int32_t c, std::int32_t r) { return static_cast<Move>((c * 7 + r * 3) % 7); }

TEST(MoveGridTest, KeepsEveryCellApartFromItsNeighbours) {
  for (const std::int32_t cols : {1, 2, 5, 8}) {
    MoveGrid grid(cols, 3);
    for (std::int32_t r = 0; r < 3; ++r) {
      for (std::int32_t c = 0; c < cols; ++c) EXPECT_EQ(grid.Get(c, r), Move::Empty);
    }
    for (std::int32_t r = 0; r < 3; ++r) {
      for (std::int32_t c = 0; c < cols; ++c) grid.Set(c, r, CodeFor(c, r));
    }
    for (std::int32_t r = 0; r < 3; ++r) {
      for (std::int32_t c = 0; c < cols; ++c) EXPECT_EQ(grid.Get(c, r), CodeFor(c, r)) << cols << " cols, cell " << c << ", " << r;
    }
  }
}

TEST(MoveGridTest, RowsStartOnTheirOwnByteAndLeaveSlackAfterTheLast) {
  MoveGrid grid(5, 4);
  EXPECT_EQ(grid.RowStride(), 3u);
  EXPECT_EQ(grid.RowBytes(2) - grid.RowBytes(0), 6);
  EXPECT_EQ(grid.ByteSize(), 3u * 4u + MoveGrid::SlackBytes);
  grid.Set(4, 1, Move::Start);
  EXPECT_EQ(grid.RowBytes(1)[2], 0x06);
}

TEST(MoveGridTest, SwappedExchangesTheListsOfEachOneSidedMove) {
  EXPECT_EQ(Swapped(Move::SkipFirst), Move::SkipSecond);
  EXPECT_EQ(Swapped(Move::SkipSecond), Move::SkipFirst);
  EXPECT_EQ(Swapped(Move::MergeFirst), Move::MergeSecond);
  EXPECT_EQ(Swapped(Move::MergeSecond), Move::MergeFirst);
  EXPECT_EQ(Swapped(Move::Match), Move::Match);
  EXPECT_EQ(Swapped(Move::Start), Move::Start);
}

}  // namespace
}  // namespace cutweave
