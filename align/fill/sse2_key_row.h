// One interior row in eight SSE2 lanes of 16-bit keys, each block relative to a base cell: the scalar kernel's fast path.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "align/fill/bounds.h"
#include "align/fill/kernels.h"
#include "align/fill/row_driver.h"
#include "align/move.h"

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

// The same keys as the 16-bit lane kernels (cost x 8 + move code, so that
// one minimum settles cost and tie), kept relative to the cost of a base
// cell per block, the cell left of the block's first column in the row
// above; NarrowLaneDifferenceCap proves them exact for blocks of up to
// NarrowLaneBlock columns. Written for SSE2 alone: the lane kernels'
// portable form, built for it, spends most of its time moving single lanes
// between registers, since SSE2 has no byte shuffle.

// Columns per block: one register of eight 16-bit lanes.
constexpr std::int32_t Sse2KeyBlock = 8;
static_assert(Sse2KeyBlock <= NarrowLaneBlock);

using KeyLanes = __m128i;

// The 16-bit key rows and the 32-bit block bases of row r.
inline std::int16_t* Sse2KeyRow(const KernelTable& table, std::int32_t r) noexcept {
  return table.narrowRows + static_cast<std::size_t>(r % 3) * table.rowLength;
}

inline std::int32_t* Sse2KeyBases(const KernelTable& table, std::int32_t r) noexcept {
  return table.narrowBases + static_cast<std::size_t>(r % 4) * table.rowLength;
}

[[gnu::always_inline]] inline KeyLanes LoadKeys(const std::int16_t* from) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

[[gnu::always_inline]] inline KeyLanes KeysOf(std::int32_t value) noexcept {
  return _mm_set1_epi16(static_cast<std::int16_t>(value));
}

// Lane i takes lane i - K of `lanes`; the first K lanes take the last K of
// `before`, the lanes of the columns just before.
template <int K>
[[gnu::always_inline]] inline KeyLanes ShiftIn(KeyLanes before, KeyLanes lanes) noexcept {
  return _mm_or_si128(_mm_slli_si128(lanes, 2 * K), _mm_srli_si128(before, 16 - 2 * K));
}

// Lane i = min over j <= i of lane j: three shifted minima, the lanes
// shifted in (zero) raised to the largest key.
[[gnu::always_inline]] inline KeyLanes PrefixMinOfKeys(KeyLanes lanes) noexcept {
  const KeyLanes none1 = _mm_setr_epi16(SHRT_MAX, 0, 0, 0, 0, 0, 0, 0);
  const KeyLanes none2 = _mm_setr_epi16(SHRT_MAX, SHRT_MAX, 0, 0, 0, 0, 0, 0);
  const KeyLanes none4 = _mm_setr_epi16(SHRT_MAX, SHRT_MAX, SHRT_MAX, SHRT_MAX, 0, 0, 0, 0);
  lanes = _mm_min_epi16(lanes, _mm_or_si128(_mm_slli_si128(lanes, 2), none1));
  lanes = _mm_min_epi16(lanes, _mm_or_si128(_mm_slli_si128(lanes, 4), none2));
  return _mm_min_epi16(lanes, _mm_or_si128(_mm_slli_si128(lanes, 8), none4));
}

// Every lane takes the last lane.
[[gnu::always_inline]] inline KeyLanes SpreadLastKey(KeyLanes lanes) noexcept {
  const KeyLanes high = _mm_shufflehi_epi16(lanes, 0xFF);
  return _mm_unpackhi_epi64(high, high);
}

// What a candidate adds to the key it extends: 8 min(|d|, T)^2 for its
// length difference d, plus its fixed step (its code and any fixed cost
// times 8). Clamping d to [-T, T] gives the same square with no absolute
// value, which SSE2 lacks; a candidate whose |d| reaches T loses whatever
// its exact cost (see NarrowLaneDifferenceCap).
struct Sse2KeyAddend {
  KeyLanes lowest;   // -T
  KeyLanes highest;  // T
  KeyLanes step;

  Sse2KeyAddend(std::int16_t cap, std::int32_t stepValue) noexcept
      : lowest(KeysOf(-cap)), highest(KeysOf(cap)), step(KeysOf(stepValue)) {}

  [[gnu::always_inline]] KeyLanes operator()(KeyLanes d) const noexcept {
    const KeyLanes clamped = _mm_min_epi16(_mm_max_epi16(d, lowest), highest);
    return _mm_add_epi16(_mm_slli_epi16(_mm_mullo_epi16(clamped, clamped), 3), step);
  }
};

// Packs the codes of eight columns, two to a byte (even column low), at
// `to`: one multiply-add sets each pair's even code plus 16 times its odd
// one in a 32-bit lane, and two saturating packs gather the four bytes.
[[gnu::always_inline]] inline void StoreKeyCodes(std::uint8_t* to, KeyLanes codes) noexcept {
  const KeyLanes pairs = _mm_madd_epi16(codes, _mm_setr_epi16(1, 16, 1, 16, 1, 16, 1, 16));
  const KeyLanes words = _mm_packs_epi32(pairs, pairs);
  const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  std::memcpy(to, &packed, sizeof packed);
}

// Lays out row r (0 or 1, filled by the exact rule in 32 bits) as 16-bit
// keys, each block relative to the cell left of its first column in row r
// itself; that cell is also the base of row r + 1's block, since row 2 is
// the first the lanes fill.
inline void LayOutSse2KeyRow(const KernelTable& table, std::int32_t r) noexcept {
  const std::int32_t* costs = CostRow(table, r);
  std::int16_t* keys = Sse2KeyRow(table, r);
  std::int32_t* bases = Sse2KeyBases(table, r);
  std::int32_t* nextBases = Sse2KeyBases(table, r + 1);
  for (std::int32_t k = 0; 2 + k * Sse2KeyBlock < table.cols; ++k) {
    const std::int32_t first = 2 + k * Sse2KeyBlock;
    const std::int32_t base = costs[first - 1];
    bases[k] = base;
    if (r == 1) nextBases[k] = base;
    for (std::int32_t c = first; c < first + Sse2KeyBlock && c < table.cols; ++c) {
      keys[c] = static_cast<std::int16_t>(8 * (costs[c] - base));
    }
  }
}

// Cells (2.., r) of a row r >= 2, where every candidate is valid, eight at
// a time, in 16-bit keys. The four candidates that read earlier rows are
// independent across columns; the skip of a first-list scene, K(c) =
// min(R(c), 8 C(c - 1) + 8 skipcost + 2), is a prefix minimum of
// R(j) - 8 j skipcost carried from block to block, whose cost bits give
// C(c - 1), and one more minimum then settles the cell's key.
inline void FillRowInSse2Keys(const KernelTable& table, std::int32_t r) noexcept {
  if (r == 2) {
    LayOutSse2KeyRow(table, 0);
    LayOutSse2KeyRow(table, 1);
  }
  const std::int32_t skipKey = 8 * table.skipcost;
  const KeyLanes skipKeys = KeysOf(skipKey);
  const KeyLanes laneSkip = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), skipKeys);
  const KeyLanes skipSecondStep = KeysOf(skipKey + static_cast<int>(Move::SkipSecond));
  const Sse2KeyAddend matchAddend(table.narrowCap, static_cast<int>(Move::Match));
  const Sse2KeyAddend mergeFirstAddend(table.narrowCap, 8 * table.mergecost + static_cast<int>(Move::MergeFirst));
  const Sse2KeyAddend mergeSecondAddend(table.narrowCap, 8 * table.mergecost + static_cast<int>(Move::MergeSecond));
  // From the key of the cell before, with its code bits set: one add clears
  // them and adds the skip, (key | 7) + 8 skipcost + 2 - 7.
  const KeyLanes codeBits = KeysOf(7);
  const KeyLanes skipFirstFromSet = KeysOf(skipKey + static_cast<int>(Move::SkipFirst) - 7);

  std::int16_t* here = Sse2KeyRow(table, r);
  const std::int16_t* above = Sse2KeyRow(table, r - 1);
  const std::int16_t* above2 = Sse2KeyRow(table, r - 2);
  std::int32_t* bases = Sse2KeyBases(table, r);
  const std::int32_t* aboveBases = Sse2KeyBases(table, r - 1);
  const std::int32_t* above2Bases = Sse2KeyBases(table, r - 2);
  std::int32_t* nextBases = Sse2KeyBases(table, r + 1);
  const std::int32_t* costs = CostRow(table, r);
  const std::int32_t* aboveCosts = CostRow(table, r - 1);
  const std::int32_t* above2Costs = CostRow(table, r - 2);
  std::uint8_t* moves = table.moves + static_cast<std::size_t>(r) * table.moveStride;
  const KeyLanes secondLength = KeysOf(table.secondLength[r]);
  const KeyLanes secondSpan = KeysOf(table.secondSpan[r]);
  const std::int16_t* firstLengths = table.narrowFirstLength;
  const std::int16_t* firstSpans = table.narrowFirstSpan;
  const std::int32_t cols = table.cols;

  // Block 0's base is cell (1, r - 1); columns 0 and 1 come from the rows
  // of the exact rule, and enter as the last lanes of the block before.
  std::int32_t base = aboveCosts[1];
  bases[0] = base;
  nextBases[0] = costs[1];
  KeyLanes aboveBefore = _mm_setr_epi16(0, 0, 0, 0, 0, 0, static_cast<std::int16_t>(8 * (aboveCosts[0] - base)), 0);
  KeyLanes above2Before = _mm_setr_epi16(0, 0, 0, 0, 0, 0, 0, static_cast<std::int16_t>(8 * (above2Costs[1] - base)));
  KeyLanes carry = KeysOf(8 * (costs[1] - base));

  std::int32_t k = 0;
  for (std::int32_t c = 2; c < cols; c += Sse2KeyBlock, ++k) {
    if (k > 0) {
      // Move what the last block left in registers onto this block's base.
      const std::int32_t blockBase = bases[k];
      const KeyLanes rebase = KeysOf(8 * (base - blockBase));
      aboveBefore = _mm_add_epi16(aboveBefore, rebase);
      above2Before = _mm_add_epi16(above2Before, rebase);
      carry = _mm_add_epi16(carry, rebase);
      base = blockBase;
    }
    const KeyLanes aboveKeys = _mm_add_epi16(LoadKeys(above + c), KeysOf(8 * (aboveBases[k] - base)));
    const KeyLanes above2Keys = _mm_add_epi16(LoadKeys(above2 + c), KeysOf(8 * (above2Bases[k] - base)));
    const KeyLanes firstLength = LoadKeys(firstLengths + c);
    const KeyLanes firstSpan = LoadKeys(firstSpans + c);

    const KeyLanes match =
        _mm_add_epi16(ShiftIn<1>(aboveBefore, aboveKeys), matchAddend(_mm_sub_epi16(firstLength, secondLength)));
    const KeyLanes skipSecond = _mm_add_epi16(aboveKeys, skipSecondStep);
    const KeyLanes mergeFirst =
        _mm_add_epi16(ShiftIn<2>(aboveBefore, aboveKeys), mergeFirstAddend(_mm_sub_epi16(firstSpan, secondLength)));
    const KeyLanes mergeSecond =
        _mm_add_epi16(ShiftIn<1>(above2Before, above2Keys), mergeSecondAddend(_mm_sub_epi16(firstLength, secondSpan)));
    const KeyLanes rowIndependent =
        _mm_min_epi16(_mm_min_epi16(match, skipSecond), _mm_min_epi16(mergeFirst, mergeSecond));

    // The cost bits of each cell, from the prefix minimum; the code bits of
    // a minimum of keys are those of one of them, not yet the cell's own.
    const KeyLanes chained = _mm_add_epi16(
        _mm_min_epi16(PrefixMinOfKeys(_mm_sub_epi16(rowIndependent, laneSkip)), _mm_add_epi16(carry, skipKeys)),
        laneSkip);
    const KeyLanes before = ShiftIn<1>(carry, chained);
    const KeyLanes key =
        _mm_min_epi16(rowIndependent, _mm_add_epi16(_mm_or_si128(before, codeBits), skipFirstFromSet));

    _mm_storeu_si128(reinterpret_cast<__m128i*>(here + c), _mm_andnot_si128(codeBits, key));
    StoreKeyCodes(moves + c / 2, _mm_and_si128(key, codeBits));
    carry = SpreadLastKey(key);
    // The next row's base for the next block: this block's last cell, taken
    // from a register, since reading it back from the row just stored would
    // wait for the store.
    nextBases[k + 1] = base + (static_cast<std::int16_t>(_mm_extract_epi16(key, 7)) >> 3);
    aboveBefore = aboveKeys;
    above2Before = above2Keys;
  }
  // The last block also coded columns past the end: keep the row's unused
  // half byte clear, as the readable fill leaves it.
  if ((cols & 1) != 0) moves[cols / 2] &= 0x0F;
  // The row's last cost, in 32 bits, for the driver.
  const std::int32_t last = cols - 1;
  CostRow(table, r)[last] = bases[(last - 2) / Sse2KeyBlock] + (here[last] >> 3);
}

}  // namespace
}  // namespace cutweave

#endif  // defined(__SSE2__)
