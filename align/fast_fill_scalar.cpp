// The scalar kernel: one cell at a time in 32-bit values, for any CPU.
#include "align/fast_fill_lane_rows.h"
#include "align/fast_fill_lanes.h"

namespace cutweave {
namespace {

// d * d with |d| clamped to `cap` (see fast_fill_bounds.cpp).
[[gnu::always_inline]] inline std::int32_t ClampedSquare(std::int32_t d, std::int32_t cap) noexcept {
  std::int32_t magnitude = d < 0 ? -d : d;
  magnitude = magnitude < cap ? magnitude : cap;
  return magnitude * magnitude;
}

// A candidate as one number: its cost times 8 plus its move code, so that
// the smallest key is the cheapest candidate and, among equal costs, the one
// offered first. Costs fit 32 bits, so keys fit 64.
[[gnu::always_inline]] inline std::int64_t Key(std::int32_t cost, Move move) noexcept {
  return std::int64_t{cost} * 8 + static_cast<std::int64_t>(move);
}

[[gnu::always_inline]] inline std::int64_t Smaller(std::int64_t a, std::int64_t b) noexcept { return a < b ? a : b; }

// Cells (2.., r) of a row r >= 2, where every candidate is valid, as the
// smallest of their keys; selections rather than branches, since which
// candidate wins is data and a mispredicted branch costs more than a cell.
void FillRowOneByOne(const LaneTable& table, std::int32_t r) noexcept {
  const std::int32_t cols = table.cols;
  const std::int32_t skipcost = table.skipcost;
  const std::int32_t mergecost = table.mergecost;
  const std::int32_t cap = table.differenceCap;
  const std::int32_t* firstLength = table.firstLength;
  const std::int32_t* firstSpan = table.firstSpan;
  std::int32_t* here = CostRow(table, r);
  const std::int32_t* above = CostRow(table, r - 1);
  const std::int32_t* above2 = CostRow(table, r - 2);
  std::uint8_t* moves = table.moves + static_cast<std::size_t>(r) * table.moveStride;
  const std::int32_t secondLength = table.secondLength[r];
  const std::int32_t secondSpan = table.secondSpan[r];
  const std::int64_t skipFirstStep = Key(skipcost, Move::kSkipFirst);

  std::int64_t before = Key(here[1], Move::kEmpty);
  // Fills cell (c, r) and gives its code.
  const auto fill = [&](std::int32_t c) {
    const std::int64_t match = Key(above[c - 1] + ClampedSquare(firstLength[c] - secondLength, cap), Move::kMatch);
    const std::int64_t skipSecond = Key(above[c] + skipcost, Move::kSkipSecond);
    const std::int64_t mergeFirst =
        Key(above[c - 2] + mergecost + ClampedSquare(firstSpan[c] - secondLength, cap), Move::kMergeFirst);
    const std::int64_t mergeSecond =
        Key(above2[c - 1] + mergecost + ClampedSquare(firstLength[c] - secondSpan, cap), Move::kMergeSecond);
    const std::int64_t rowIndependent = Smaller(Smaller(match, skipSecond), Smaller(mergeFirst, mergeSecond));
    // The cell before as a key with its code cleared, plus the skip's key.
    const std::int64_t key = Smaller(rowIndependent, (before & ~std::int64_t{7}) + skipFirstStep);
    here[c] = static_cast<std::int32_t>(key >> 3);
    before = key;
    return static_cast<unsigned>(key & 7);
  };
  // Two cells a step, one byte of codes; the row's codes start at column 2,
  // an even column, so at a byte.
  std::int32_t c = 2;
  for (; c + 1 < cols; c += 2) {
    const unsigned even = fill(c);
    const unsigned odd = fill(c + 1);
    moves[c / 2] = static_cast<std::uint8_t>(even | (odd << 4));
  }
  if (c < cols) moves[c / 2] = static_cast<std::uint8_t>(fill(c));
}

}  // namespace

Cost FillLanesScalar(const LaneTable& table) noexcept {
  for (std::int32_t r = 0; r < table.rows; ++r) {
    if (r < 2 || table.cols <= 2) {
      FillCellsOneByOne(table, r, table.cols);
    } else {
      FillCellsOneByOne(table, r, 2);
      FillRowOneByOne(table, r);
    }
  }
  return CostRow(table, table.rows - 1)[table.cols - 1];
}

}  // namespace cutweave
