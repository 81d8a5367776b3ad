// One interior row in W lanes of 16-bit keys relative to a base cell per block, written once for every width.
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
// minimum settles cost and tie. The costs of a block of W columns are kept
// relative to the cost of its base cell, the cell left of its first column
// in the row above, which keeps them within 16 bits (see
// NarrowLaneDifferenceCap); the bases themselves are kept in 32 bits.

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

// The 16-bit key rows and the bases of row r.
inline std::int16_t* NarrowRow(const KernelTable& table, std::int32_t r) noexcept {
  return table.narrowRows + static_cast<std::size_t>(r % 3) * table.rowLength;
}

inline std::int32_t* NarrowBases(const KernelTable& table, std::int32_t r) noexcept {
  return table.narrowBases + static_cast<std::size_t>(r % 4) * table.rowLength;
}

// Lays out row r (0 or 1, filled by the exact rule in 32 bits) as 16-bit
// keys, each block relative to the cell left of its first column in row r
// itself; that cell is also the base of row r + 1's block, since row 2 is
// the first the lanes fill.
template <int W>
void LayOutNarrowRow(const KernelTable& table, std::int32_t r) noexcept {
  const std::int32_t* costs = CostRow(table, r);
  std::int16_t* keys = NarrowRow(table, r);
  std::int32_t* bases = NarrowBases(table, r);
  std::int32_t* nextBases = NarrowBases(table, r + 1);
  for (std::int32_t k = 0; 2 + k * W < table.cols; ++k) {
    const std::int32_t first = 2 + k * W;
    const std::int32_t base = costs[first - 1];
    bases[k] = base;
    if (r == 1) nextBases[k] = base;
    for (std::int32_t c = first; c < first + W && c < table.cols; ++c) {
      keys[c] = static_cast<std::int16_t>(8 * (costs[c] - base));
    }
  }
}

// Cells (2.., r) of a row r >= 2, where every candidate is valid, W at a
// time, in 16-bit keys. The four candidates that read earlier rows are
// independent across columns; the skip of a first-list scene, K(c) =
// min(R(c), 8 C(c - 1) + 8 skipcost + 2), is a prefix minimum of
// R(j) - 8 j skipcost carried from block to block, whose cost bits give
// C(c - 1), and one more minimum then settles the cell's key.
template <int W>
void FillRowInNarrowLanes(const KernelTable& table, std::int32_t r) noexcept {
  using Keys = NarrowVector<W>;
  if (r == 2) {
    LayOutNarrowRow<W>(table, 0);
    LayOutNarrowRow<W>(table, 1);
  }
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
  std::int32_t* bases = NarrowBases(table, r);
  const std::int32_t* aboveBases = NarrowBases(table, r - 1);
  const std::int32_t* above2Bases = NarrowBases(table, r - 2);
  std::int32_t* nextBases = NarrowBases(table, r + 1);
  const std::int32_t* costs = CostRow(table, r);
  const std::int32_t* aboveCosts = CostRow(table, r - 1);
  const std::int32_t* above2Costs = CostRow(table, r - 2);
  std::uint8_t* moves = table.moves + static_cast<std::size_t>(r) * table.moveStride;
  const auto secondLength = static_cast<std::int16_t>(table.secondLength[r]);
  const auto secondSpan = static_cast<std::int16_t>(table.secondSpan[r]);
  const std::int16_t* firstLengths = table.narrowFirstLength;
  const std::int16_t* firstSpans = table.narrowFirstSpan;
  const std::int32_t cols = table.cols;

  // Block 0's base is cell (1, r - 1); columns 0 and 1 come from the rows
  // of the exact rule.
  std::int32_t base = aboveCosts[1];
  bases[0] = base;
  nextBases[0] = costs[1];
  Keys aboveBefore{};
  aboveBefore[W - 2] = static_cast<std::int16_t>(8 * (aboveCosts[0] - base));
  Keys above2Before{};
  above2Before[W - 1] = static_cast<std::int16_t>(8 * (above2Costs[1] - base));
  // The key of the cell before the block, one in-row skip on: only its
  // cost bits are kept meaningful.
  Keys carried = Keys{} + static_cast<std::int16_t>(8 * (costs[1] - base) + skipKey);

  std::int32_t k = 0;
  for (std::int32_t c = 2; c < cols; c += W, ++k) {
    if (k > 0) {
      // Move what the last block left in registers onto this block's base.
      const std::int32_t blockBase = bases[k];
      const auto rebase = static_cast<std::int16_t>(8 * (base - blockBase));
      aboveBefore += rebase;
      above2Before += rebase;
      carried += rebase;
      base = blockBase;
    }
    const Keys aboveKeys = LoadNarrow<W>(above + c) + static_cast<std::int16_t>(8 * (aboveBases[k] - base));
    const Keys above2Keys = LoadNarrow<W>(above2 + c) + static_cast<std::int16_t>(8 * (above2Bases[k] - base));
    const Keys firstLength = LoadNarrow<W>(firstLengths + c);
    const Keys firstSpan = LoadNarrow<W>(firstSpans + c);

    const Keys match = ShiftInFrom<W, 1>(aboveBefore, aboveKeys) + matchAddend(firstLength - secondLength);
    const Keys skipSecond = aboveKeys + skipSecondStep;
    const Keys mergeFirst = ShiftInFrom<W, 2>(aboveBefore, aboveKeys) + mergeFirstAddend(firstSpan - secondLength);
    const Keys mergeSecond = ShiftInFrom<W, 1>(above2Before, above2Keys) + mergeSecondAddend(firstLength - secondSpan);
    const Keys rowIndependent = NarrowMin<W>(NarrowMin<W>(match, skipSecond), NarrowMin<W>(mergeFirst, mergeSecond));

    // The cost bits of each cell, from the prefix minimum; the code bits of
    // a minimum of keys are those of one of them, not yet the cell's own.
    // The scan of the block's own candidates does not wait for the block
    // before: only the carried skip does, one minimum and one add a block,
    // so that the scans of several blocks can run at once.
    const Keys scanned = NarrowPrefixMin<W>(rowIndependent - laneSkip);
    const Keys skipped = NarrowMin<W>(scanned, carried) + laneSkipOn;
    const Keys before = ShiftInFrom<W, 1>(carried, skipped);
    // (before | 7) sets the code bits of the cell before, one skip on, and
    // taking 7 - SkipFirst puts the skip's code in their place.
    const Keys key = NarrowMin<W>(rowIndependent, (before | 7) - skipFirstFromSet);

    const Keys stripped = key & static_cast<std::int16_t>(~7);
    std::memcpy(here + c, &stripped, sizeof stripped);
    StoreNarrowNibbles<W>(moves + c / 2, key & 7);
    carried = NarrowMin<W>(SpreadLastNarrow<W>(scanned, std::make_integer_sequence<int, W>{}), carried) + blockSkip;
    // The next row's base for the next block: this block's last cell, taken
    // from a register, since reading it back from the row just stored would
    // wait for the store.
    nextBases[k + 1] = base + (skipped[W - 1] >> 3) - table.skipcost;
    aboveBefore = aboveKeys;
    above2Before = above2Keys;
  }
  // The last block also coded columns past the end: keep the row's unused
  // half byte clear, as the readable fill leaves it.
  if ((cols & 1) != 0) moves[cols / 2] &= 0x0F;
  // The row's last cost, in 32 bits, for the driver.
  const std::int32_t last = cols - 1;
  const std::int32_t lastBlock = (last - 2) / W;
  CostRow(table, r)[last] = bases[lastBlock] + (here[last] >> 3);
}

// The whole fill in W lanes of 16-bit keys.
template <int W>
Cost FillInNarrowLanes(const KernelTable& table) noexcept {
  return FillRows(table, [](const KernelTable& rowTable, std::int32_t r) { FillRowInNarrowLanes<W>(rowTable, r); });
}

}  // namespace
}  // namespace cutweave
