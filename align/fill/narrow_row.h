// One interior row in W lanes of 16-bit keys, its rows kept modulo 2^16 and each block compared relative to one cell, written once for every width.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "align/fill/kernels.h"
#include "align/fill/lanes.h"
#include "align/fill/row_driver.h"
#include "align/move.h"

#if defined(__AVX512BW__)
#include <immintrin.h>
#endif

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

// Each lane holds a key, cost x 8 + move code, so that the smallest key is
// the cheapest candidate and, among equal costs, the one offered first: one
// minimum settles cost and tie. A block of W columns compares its keys
// relative to the cost of its reference cell, the cell left of its first
// column in the row above, which keeps them within 16 bits (see
// NarrowLaneDifferenceCap); the rows themselves are kept modulo 2^16.

// What a candidate adds to the key it extends: 8 min(|d|, T)^2 for its
// length difference d, plus its fixed step (its code and any fixed cost
// times 8). A candidate whose |d| reaches T loses whatever its exact cost
// (see NarrowLaneDifferenceCap).
template <int W>
struct KeyAddend {
  NarrowVector<W> cap;     // T in every lane
  std::int16_t step;       // the fixed step
  NarrowVector<W> byTerm;  // lane t: 8 t^2 + step, for t <= T, where T < W

  KeyAddend(std::int16_t capValue, std::int16_t stepValue) noexcept
      : cap(NarrowVector<W>{} + capValue), step(stepValue), byTerm{} {
    for (int t = 0; t < W && t <= capValue; ++t) byTerm[t] = static_cast<std::int16_t>(8 * t * t + stepValue);
  }

  [[gnu::always_inline]] NarrowVector<W> operator()(NarrowVector<W> d) const noexcept {
    NarrowVector<W> magnitude = d < 0 ? -d : d;
    magnitude = NarrowMin<W>(magnitude, cap);
#if defined(__AVX512BW__)
    // One table lookup in place of a multiply, a shift and an add, where
    // the clamp is small enough for the table to hold every term.
    if constexpr (W == 32) {
      if (cap[0] < W) {
        return std::bit_cast<NarrowVector<W>>(
            _mm512_permutexvar_epi16(std::bit_cast<__m512i>(magnitude), std::bit_cast<__m512i>(byTerm)));
      }
    }
#endif
    return magnitude * magnitude * 8 + step;
  }
};

// The rolling row of keys, modulo 2^16 and with their code bits clear,
// that holds row r.
inline std::int16_t* NarrowRow(const KernelTable& table, std::int32_t r) noexcept {
  return table.narrowRows + static_cast<std::size_t>(r % 3) * table.rowLength;
}

// Cells 0 to end - 1 of row r, filled by the exact rule in 32 bits, as keys:
// 8 * cost modulo 2^16.
inline void LayOutNarrowRow(const KernelTable& table, std::int32_t r, std::int32_t end) noexcept {
  const std::int32_t* costs = CostRow(table, r);
  std::int16_t* keys = NarrowRow(table, r);
  for (std::int32_t c = 0; c < end; ++c) {
    keys[c] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(costs[c]) * 8U));
  }
}

// The cost of the row's last cell in 32 bits, from that of cell (1, r):
// neighbouring cells differ by at most max(|skipcost|, 2 skipcost -
// mergecost), which the 16-bit bounds keep far below 2^12, so their keys
// differ by less than 2^15 and each wrapped difference is exact.
inline std::int32_t LastCostOfNarrowRow(const std::int16_t* keys, std::int32_t cost1, std::int32_t cols) noexcept {
  std::int32_t cost = cost1;
  for (std::int32_t c = 2; c < cols; ++c) {
    const auto difference = static_cast<std::int16_t>(static_cast<std::uint16_t>(keys[c] - keys[c - 1]));
    cost += difference / 8;
  }
  return cost;
}

// Cells (2.., r) of a row r >= 2, where every candidate is valid, W at a
// time, in 16-bit keys. The four candidates that read earlier rows are
// independent across columns; the skip of a first-list scene, K(c) =
// min(R(c), 8 C(c - 1) + 8 skipcost + 2), is a prefix minimum of
// R(j) - 8 j skipcost carried from block to block, whose cost bits give
// C(c - 1), and one more minimum then settles the cell's key. The rows of
// keys are kept modulo 2^16; each block compares its values relative to
// the key of its reference, the cell left of its first column in the row
// above, which NarrowLaneDifferenceCap proves within 16 bits of every value
// the block holds, so each wrapped difference is exact. So no block needs a
// base of its own, and the rows of keys are read at any column, with no
// shift of lanes across blocks.
template <int W>
void FillRowInNarrowLanes(const KernelTable& table, std::int32_t r) noexcept {
  using Keys = NarrowVector<W>;
  using Wrapped = NarrowUnsigned<W>;
  if (r == 2) {
    LayOutNarrowRow(table, 0, table.cols);
    LayOutNarrowRow(table, 1, table.cols);
  }
  LayOutNarrowRow(table, r, 2);
  const auto skipKey = static_cast<std::int16_t>(8 * table.skipcost);
  const Keys laneSkip = NarrowIndices<W>(std::make_integer_sequence<int, W>{}) * skipKey;
  const auto skipSecondStep = static_cast<std::int16_t>(8 * table.skipcost + static_cast<int>(Move::SkipSecond));
  const KeyAddend<W> matchAddend(table.narrowCap, static_cast<std::int16_t>(Move::Match));
  const KeyAddend<W> mergeFirstAddend(
      table.narrowCap, static_cast<std::int16_t>(8 * table.mergecost + static_cast<int>(Move::MergeFirst)));
  const KeyAddend<W> mergeSecondAddend(
      table.narrowCap, static_cast<std::int16_t>(8 * table.mergecost + static_cast<int>(Move::MergeSecond)));
  const auto skipFirstFromSet = static_cast<std::int16_t>(7 - static_cast<int>(Move::SkipFirst));
  // Lane i: i + 1 skips; and the skips of a whole block.
  const Keys laneSkipOn = laneSkip + skipKey;
  const auto blockSkip = static_cast<std::int16_t>(W * skipKey);

  std::int16_t* here = NarrowRow(table, r);
  const std::int16_t* above = NarrowRow(table, r - 1);
  const std::int16_t* above2 = NarrowRow(table, r - 2);
  std::uint8_t* moves = MoveRow(table, r);
  const auto secondLength = static_cast<std::int16_t>(table.secondLength[r]);
  const auto secondSpan = static_cast<std::int16_t>(table.secondSpan[r]);
  const std::int16_t* firstLengths = table.narrowFirstLength;
  const std::int16_t* firstSpans = table.narrowFirstSpan;
  const std::int32_t cols = table.cols;
  const auto relative = [](const std::int16_t* keys, Wrapped reference) {
    return std::bit_cast<Keys>(std::bit_cast<Wrapped>(LoadNarrow<W>(keys)) - reference);
  };

  // The key of the cell before the block, one in-row skip on, modulo 2^16
  // in every lane; only its cost bits are kept meaningful.
  Wrapped carried = Wrapped{} + static_cast<std::uint16_t>(here[1] + skipKey);
  for (std::int32_t c = 2; c < cols; c += W) {
    const Wrapped reference = Wrapped{} + static_cast<std::uint16_t>(above[c - 1]);
    const Keys firstLength = LoadNarrow<W>(firstLengths + c);
    const Keys firstSpan = LoadNarrow<W>(firstSpans + c);

    const Keys match = relative(above + c - 1, reference) + matchAddend(firstLength - secondLength);
    const Keys skipSecond = relative(above + c, reference) + skipSecondStep;
    const Keys mergeFirst = relative(above + c - 2, reference) + mergeFirstAddend(firstSpan - secondLength);
    const Keys mergeSecond = relative(above2 + c - 1, reference) + mergeSecondAddend(firstLength - secondSpan);
    const Keys rowIndependent = NarrowMin<W>(NarrowMin<W>(match, skipSecond), NarrowMin<W>(mergeFirst, mergeSecond));

    // The cost bits of each cell, from the prefix minimum; the code bits of
    // a minimum of keys are those of one of them, not yet the cell's own.
    // The scan of the block's own candidates does not wait for the block
    // before: only the carried skip does, one minimum and two adds a
    // block, so that the scans of several blocks can run at once.
    const auto carriedHere = std::bit_cast<Keys>(carried - reference);
    const Keys scanned = NarrowPrefixMin<W>(rowIndependent - laneSkip);
    const Keys skipped = NarrowMin<W>(scanned, carriedHere) + laneSkipOn;
    const Keys before = ShiftInFrom<W, 1>(carriedHere, skipped);
    // (before | 7) sets the code bits of the cell before, one skip on, and
    // taking 7 - SkipFirst puts the skip's code in their place.
    const Keys key = NarrowMin<W>(rowIndependent, (before | 7) - skipFirstFromSet);

    const Wrapped stored = std::bit_cast<Wrapped>(key & static_cast<std::int16_t>(~7)) + reference;
    std::memcpy(here + c, &stored, sizeof stored);
    StoreNarrowNibbles<W>(moves + c / 2, key & 7);
    carried = std::bit_cast<Wrapped>(
                  NarrowMin<W>(SpreadLastNarrow<W>(scanned, std::make_integer_sequence<int, W>{}), carriedHere) +
                  blockSkip) +
              reference;
  }
  // The last block also coded columns past the end: keep the row's unused
  // half byte clear, as the readable fill leaves it.
  if ((cols & 1) != 0) moves[cols / 2] &= 0x0F;
  // The driver reads the last row's last cost.
  if (r == table.rows - 1) CostRow(table, r)[cols - 1] = LastCostOfNarrowRow(here, CostRow(table, r)[1], cols);
}

// The whole fill in W lanes of 16-bit keys.
template <int W>
Cost FillInNarrowLanes(const KernelTable& table) noexcept {
  return FillRows(table, [](const KernelTable& rowTable, std::int32_t r) { FillRowInNarrowLanes<W>(rowTable, r); });
}

}  // namespace
}  // namespace cutweave
