// Tests of the packed move codes: every cell keeps its own nibble.
#include "align/move_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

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

// Rows whose codes take a multiple of 2 KiB lie a cache line further
// apart than their codes, and every cell keeps its own code all the same.
TEST(MoveGridTest, RowsOfAPowerOfTwoOfBytesArePaddedApart) {
  const std::pair<std::int32_t, std::size_t> cases[] = {{4095, 2048 + 64}, {4096, 2048 + 64}, {4097, 2049}, {8192, 4096 + 64}};
  for (const auto& [cols, stride] : cases) {
    MoveGrid grid(cols, 3);
    EXPECT_EQ(grid.RowCodeBytes(), static_cast<std::size_t>(cols + 1) / 2);
    EXPECT_EQ(grid.RowStride(), stride) << cols << " cols";
    EXPECT_EQ(grid.ByteSize(), 3 * stride + MoveGrid::SlackBytes);
    grid.Set(cols - 1, 0, Move::MergeFirst);
    grid.Set(0, 1, Move::SkipSecond);
    EXPECT_EQ(grid.Get(cols - 1, 0), Move::MergeFirst);
    EXPECT_EQ(grid.Get(0, 1), Move::SkipSecond);
    EXPECT_EQ(grid.RowBytes(1)[0], static_cast<std::uint8_t>(Move::SkipSecond));
  }
}

// A grid past MappedFrom lives in pages of its own, starting on a page;
// its cells start empty like those of a small grid, and a copy is a grid of
// its own.
TEST(MoveGridTest, LargeGridsAreMappedClearedAndCopiedWhole) {
  MoveGrid small(5, 4);
  EXPECT_FALSE(small.Mapped());
  constexpr std::int32_t cols = 4097;
  constexpr std::int32_t rows = 1100;
  MoveGrid grid(cols, rows);
  ASSERT_TRUE(grid.Mapped());
  EXPECT_GE(grid.ByteSize(), MoveGrid::MappedFrom);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grid.RowBytes(0)) % 4096, 0u);
  for (const std::int32_t r : {0, rows / 2, rows - 1}) {
    for (const std::int32_t c : {0, 1, cols / 2, cols - 1}) EXPECT_EQ(grid.Get(c, r), Move::Empty);
  }
  grid.Set(cols - 1, rows - 1, Move::MergeSecond);
  grid.Set(0, 0, Move::Start);
  MoveGrid copy(5, 4);
  copy = grid;
  grid.Set(0, 0, Move::Match);
  EXPECT_TRUE(copy.Mapped());
  EXPECT_EQ(copy.Get(cols - 1, rows - 1), Move::MergeSecond);
  EXPECT_EQ(copy.Get(0, 0), Move::Start);
  EXPECT_EQ(copy.Get(1, 0), Move::Empty);
}

}  // namespace
}  // namespace cutweave
