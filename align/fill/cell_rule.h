// One cell of the fill worked out in exact 64-bit saturating arithmetic.
#pragma once

#include <cstdint>

#include "align/cost.h"
#include "align/move.h"

// Everything here has internal linkage on purpose, even the arithmetic that
// repeats cost.h: the kernel files are compiled for different instruction
// sets, and an inline function with external linkage could end up as one
// shared out-of-line copy carrying instructions the running CPU lacks.
namespace cutweave {
namespace {

// a + b clamped to the 64-bit range, as SaturatingAdd.
[[gnu::always_inline]] inline Cost ClampedAdd(Cost a, Cost b) noexcept {
  Cost sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b < 0 ? CostMin : CostMax;
  return sum;
}

// (a - b)^2 clamped to CostMax, as MatchCost; a - b is exact for the
// lengths of 32-bit scenes.
[[gnu::always_inline]] inline Cost ClampedSquaredDifference(Cost a, Cost b) noexcept {
  const Cost d = a - b;
  Cost square = 0;
  if (__builtin_mul_overflow(d, d, &square)) return CostMax;
  return square;
}

// The winner of a cell and what it costs.
struct CellChoice {
  Cost cost;
  Move move;
};

// The lengths a cell's candidates compare: first c, the span of first c - 1
// and c, second r, the span of second r - 1 and r. A span is read only where
// its merge is valid.
struct CellLengths {
  Cost firstLength;
  Cost firstSpan;
  Cost secondLength;
  Cost secondSpan;
};

// Offers the five candidates of cell (c, r) in their order: the first valid
// one enters, a later one replaces it only when strictly cheaper. `above2`,
// `above` and `here` are rows r - 2, r - 1 and r (the latter final up to
// column c - 1); rows that do not exist are not read.
template <class RowCost>
[[gnu::always_inline]] inline CellChoice ChooseCell(std::int32_t c, std::int32_t r, const RowCost* above2,
                                                    const RowCost* above, const RowCost* here,
                                                    const CellLengths& lengths, std::int32_t skipcost,
                                                    std::int32_t mergecost) noexcept {
  CellChoice best{0, Move::Empty};
  const auto offer = [&best](Cost cost, Move move) {
    if (best.move == Move::Empty || cost < best.cost) best = {cost, move};
  };
  if (c >= 1 && r >= 1) {
    offer(ClampedAdd(above[c - 1], ClampedSquaredDifference(lengths.firstLength, lengths.secondLength)),
          Move::Match);
  }
  if (c >= 1) offer(ClampedAdd(here[c - 1], skipcost), Move::SkipFirst);
  if (r >= 1) offer(ClampedAdd(above[c], skipcost), Move::SkipSecond);
  if (c >= 2 && r >= 1) {
    const Cost added = ClampedAdd(mergecost, ClampedSquaredDifference(lengths.firstSpan, lengths.secondLength));
    offer(ClampedAdd(above[c - 2], added), Move::MergeFirst);
  }
  if (r >= 2 && c >= 1) {
    const Cost added = ClampedAdd(mergecost, ClampedSquaredDifference(lengths.secondSpan, lengths.firstLength));
    offer(ClampedAdd(above2[c - 1], added), Move::MergeSecond);
  }
  if (best.move == Move::Empty) best = {0, Move::Start};
  return best;
}

}  // namespace
}  // namespace cutweave
