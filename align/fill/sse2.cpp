// The SSE2 kernel: keys in SSE2 lanes of 16 or 32 bits where they are exact, else one cell at a time in 64 bits.
#include "align/fill/kernels.h"
#include "align/fill/row_driver.h"
#include "align/fill/sse2_key32_row.h"
#include "align/fill/sse2_key_row.h"

namespace cutweave {
namespace {

// d * d, clamped to `capSquared` when CapSquares: the same as squaring |d|
// clamped to the cap (see bounds.cpp), but with no absolute value
// to take, since in 64 bits the square of any difference of two lane
// lengths is exact. Without the clamp a candidate that would have been
// clamped costs even more and loses all the same; only the key's room
// decides whether the clamp is needed (see SquaresNeedCap).
template <bool CapSquares>
[[gnu::always_inline]] inline std::int64_t Square(std::int64_t d, std::int64_t capSquared) noexcept {
  const std::int64_t square = d * d;
  if constexpr (CapSquares) return square < capSquared ? square : capSquared;
  return square;
}

// A candidate as one number: its cost times 8 plus its move code, so that
// the smallest key is the cheapest candidate and, among equal costs, the one
// offered first. Costs fit 32 bits and squares, clamped or not, 58 bits,
// so keys fit 64. `step` is the key of what the candidate adds beyond
// `from`: its code plus any fixed cost times 8, so that each key is one
// shift and add.
[[gnu::always_inline]] inline std::int64_t Key(std::int64_t from, std::int64_t step) noexcept { return from * 8 + step; }

[[gnu::always_inline]] inline std::int64_t Smaller(std::int64_t a, std::int64_t b) noexcept { return a < b ? a : b; }

[[gnu::always_inline]] inline std::int64_t CodeStep(std::int32_t cost, Move move) noexcept {
  return std::int64_t{cost} * 8 + static_cast<std::int64_t>(move);
}

// Cells (2.., r) of a row r >= 2, where every candidate is valid, as the
// smallest of their keys; selections rather than branches, since which
// candidate wins is data and a mispredicted branch costs more than a cell.
// Every cell costs a few dozen instructions and the in-row skip only four of
// them in sequence, so the work per cell, not that chain, sets the pace:
// hence 64-bit values throughout (no sign tricks, no absolute values) and
// every fixed addend folded into the keys' steps.
template <bool CapSquares>
void FillRowInKeys(const KernelTable& table, std::int32_t r) noexcept {
  const std::int32_t cols = table.cols;
  const std::int64_t capSquared = std::int64_t{table.differenceCap} * table.differenceCap;
  const std::int32_t* firstLength = table.firstLength;
  const std::int32_t* firstSpan = table.firstSpan;
  std::int32_t* here = CostRow(table, r);
  const std::int32_t* above = CostRow(table, r - 1);
  const std::int32_t* above2 = CostRow(table, r - 2);
  std::uint8_t* moves = MoveRow(table, r);
  // Lengths widen as they are loaded, which costs nothing, so that no
  // difference needs widening afterwards.
  const std::int64_t secondLength = table.secondLength[r];
  const std::int64_t secondSpan = table.secondSpan[r];
  const std::int64_t matchStep = CodeStep(0, Move::Match);
  const std::int64_t skipSecondStep = CodeStep(table.skipcost, Move::SkipSecond);
  const std::int64_t mergeFirstStep = CodeStep(table.mergecost, Move::MergeFirst);
  // The cell before enters as its key with the code bits set, so one add
  // clears them and adds the skip: (before | 7) + skipFirstStep - 7.
  const std::int64_t skipFirstFromSet = CodeStep(table.skipcost, Move::SkipFirst) - 7;

  std::int64_t before = Key(here[1], 0);
  // Fills cell (c, r) and gives its code.
  const auto fill = [&](std::int32_t c) {
    const std::int64_t match =
        Key(above[c - 1] + Square<CapSquares>(firstLength[c] - secondLength, capSquared), matchStep);
    const std::int64_t skipSecond = Key(above[c], skipSecondStep);
    const std::int64_t mergeFirst =
        Key(above[c - 2] + Square<CapSquares>(firstSpan[c] - secondLength, capSquared), mergeFirstStep);
    // One step serves both merges: their codes are neighbours.
    static_assert(static_cast<int>(Move::MergeSecond) == static_cast<int>(Move::MergeFirst) + 1);
    const std::int64_t mergeSecond =
        Key(above2[c - 1] + Square<CapSquares>(firstLength[c] - secondSpan, capSquared), mergeFirstStep) + 1;
    const std::int64_t rowIndependent = Smaller(Smaller(match, skipSecond), Smaller(mergeFirst, mergeSecond));
    const std::int64_t key = Smaller(rowIndependent, (before | 7) + skipFirstFromSet);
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

// Lengths and spans below this size differ by less than 2^29, so that an
// unclamped square stays below 2^58 and its key below 2^62.
constexpr std::int32_t UncappedLengthLimit = std::int32_t{1} << 28;

bool WithinUncappedLimit(const std::int32_t* values, std::int32_t count) noexcept {
  for (std::int32_t k = 0; k < count; ++k) {
    if (values[k] <= -UncappedLengthLimit || values[k] >= UncappedLengthLimit) return false;
  }
  return true;
}

// Whether some length or span is so long (months of frames) that an
// unclamped square could overflow its key; the clamp costs two instructions
// for each of a cell's three squares, so it is kept for such lists only.
bool SquaresNeedCap(const KernelTable& table) noexcept {
  return !WithinUncappedLimit(table.firstLength, table.cols) || !WithinUncappedLimit(table.firstSpan, table.cols) ||
         !WithinUncappedLimit(table.secondLength, table.rows) || !WithinUncappedLimit(table.secondSpan, table.rows);
}

}  // namespace

Cost FillSse2(const KernelTable& table) noexcept {
#if defined(__SSE2__)
  if (const std::int16_t cap = Sse2KeyCap(table.skipcost, table.mergecost); cap != 0) {
    // The lengths in 16 bits where the table has them, which saves the
    // saturation.
    if (table.narrowCap != 0) {
      return FillRows(table, [cap](const KernelTable& rowTable, std::int32_t r) {
        FillRowInSse2Keys<false>(rowTable, r, cap);
      });
    }
    return FillRows(table, [cap](const KernelTable& rowTable, std::int32_t r) {
      FillRowInSse2Keys<true>(rowTable, r, cap);
    });
  }
  if (const std::int32_t cap = Sse2Key32Cap(table.skipcost, table.mergecost); cap != 0) {
    return FillRows(table,
                    [cap](const KernelTable& rowTable, std::int32_t r) { FillRowInSse2Keys32(rowTable, r, cap); });
  }
#endif
  if (SquaresNeedCap(table)) {
    return FillRows(table, [](const KernelTable& rowTable, std::int32_t r) { FillRowInKeys<true>(rowTable, r); });
  }
  return FillRows(table, [](const KernelTable& rowTable, std::int32_t r) { FillRowInKeys<false>(rowTable, r); });
}

}  // namespace cutweave
