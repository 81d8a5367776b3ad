// One interior row of the lane kernels, W columns at a time, written once for every width.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "align/fill/kernels.h"
#include "align/fill/lanes.h"
#include "align/fill/row_driver.h"
#include "align/move.h"

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

// Cells (2.., r) of a row r >= 2, where every candidate is valid, W at a time.
// The four candidates that read earlier rows are independent across columns;
// the skip of a first-list scene, C(c) = min(X(c), C(c - 1) + skipcost), is a
// prefix minimum of X(j) - j * skipcost carried from block to block, and its
// tie with the match is settled afterwards from C(c - 1).
template <int W>
void FillRowInLanes(const KernelTable& table, std::int32_t r) noexcept {
  using Lanes = LaneVector<W>;
  const auto lanes = std::make_integer_sequence<int, W>{};
  const std::int32_t skipcost = table.skipcost;
  const std::int32_t mergecost = table.mergecost;
  const Lanes laneSkip = LaneIndices<W>(lanes) * skipcost;
  const Lanes cap = Lanes{} + table.differenceCap;
  const Lanes matchCode = Lanes{} + static_cast<std::int32_t>(Move::Match);
  const Lanes skipFirstCode = Lanes{} + static_cast<std::int32_t>(Move::SkipFirst);
  const Lanes skipSecondCode = Lanes{} + static_cast<std::int32_t>(Move::SkipSecond);
  const Lanes mergeFirstCode = Lanes{} + static_cast<std::int32_t>(Move::MergeFirst);
  const Lanes mergeSecondCode = Lanes{} + static_cast<std::int32_t>(Move::MergeSecond);

  std::int32_t* here = CostRow(table, r);
  const std::int32_t* above = CostRow(table, r - 1);
  const std::int32_t* above2 = CostRow(table, r - 2);
  std::uint8_t* moves = MoveRow(table, r);
  const std::int32_t secondLength = table.secondLength[r];
  const std::int32_t secondSpan = table.secondSpan[r];
  // Local copies: the byte stores below may alias anything, and would
  // otherwise make the compiler reload these on every block.
  const std::int32_t* firstLengths = table.firstLength;
  const std::int32_t* firstSpans = table.firstSpan;
  const std::int32_t cols = table.cols;

  Lanes carry = Lanes{} + here[1];
  for (std::int32_t c = 2; c < cols; c += W) {
    const Lanes firstLength = LoadLanes<W>(firstLengths + c);
    const Lanes firstSpan = LoadLanes<W>(firstSpans + c);
    const Lanes match = LoadLanes<W>(above + c - 1) + ClampedSquare<W>(firstLength - secondLength, cap);

    Lanes rest = LoadLanes<W>(above + c) + skipcost;
    Lanes restCode = skipSecondCode;
    const Lanes mergeFirst =
        LoadLanes<W>(above + c - 2) + mergecost + ClampedSquare<W>(firstSpan - secondLength, cap);
    Lanes cheaper = mergeFirst < rest;
    rest = cheaper ? mergeFirst : rest;
    restCode = cheaper ? mergeFirstCode : restCode;
    const Lanes mergeSecond =
        LoadLanes<W>(above2 + c - 1) + mergecost + ClampedSquare<W>(firstLength - secondSpan, cap);
    cheaper = mergeSecond < rest;
    rest = cheaper ? mergeSecond : rest;
    restCode = cheaper ? mergeSecondCode : restCode;

    const Lanes rowIndependent = Min<W>(match, rest);
    const Lanes cell = Min<W>(PrefixMin<W>(rowIndependent - laneSkip), carry + skipcost) + laneSkip;
    const Lanes before = ShiftInCarry<W>(cell, carry);
    Lanes code = before + skipcost == cell ? skipFirstCode : restCode;
    code = match == cell ? matchCode : code;

    std::memcpy(here + c, &cell, sizeof cell);
    StoreNibbles<W>(moves + c / 2, code, std::make_integer_sequence<int, W / 2>{});
    carry = SpreadLast<W>(cell);
  }
  // The last block also coded columns past the end: keep the row's unused
  // half byte clear, as the readable fill leaves it.
  if ((cols & 1) != 0) moves[cols / 2] &= 0x0F;
}

// The whole fill in W lanes.
template <int W>
Cost FillInLanes(const KernelTable& table) noexcept {
  return FillRows(table, [](const KernelTable& rowTable, std::int32_t r) { FillRowInLanes<W>(rowTable, r); });
}

}  // namespace
}  // namespace cutweave
