// One interior row in eight SSE2 lanes of 16-bit keys kept modulo 2^16: the SSE2 kernel's fast path.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "align/fill/kernels.h"
#include "align/fill/row_driver.h"
#include "align/move.h"

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

// The same keys as the 16-bit lane kernels, cost x 8 + move code, so that
// one minimum settles cost and tie, but kept in rows of their own modulo
// 2^16: each block of eight columns compares its values relative to the
// key of the cell left of its first column in the row above, which
// Sse2KeyCap proves within 16 bits of every value the block holds, so the
// wrapped difference is exact. No block needs a base of its
// own, the rows are read at any column, and only the last cost is taken
// back to 32 bits. Written for SSE2 alone: the lane kernels' portable form,
// built for it, spends most of its time moving single lanes between
// registers, since SSE2 has no byte shuffle.

// Columns per block: one register of eight 16-bit lanes.
constexpr std::int32_t Sse2KeyBlock = 8;

using KeyLanes = __m128i;

// The rolling row of keys, modulo 2^16 and with their code bits clear, that holds row r.
inline std::int16_t* Sse2KeyRow(const KernelTable& table, std::int32_t r) noexcept {
  return table.narrowRows + static_cast<std::size_t>(r % 3) * table.rowLength;
}

// The tight clamp T for 16-bit keys in blocks of Sse2KeyBlock columns, or
// 0 where some key could leave 16 bits: the bound NarrowLaneDifferenceCap
// proves for the lane kernels' blocks (see bounds.cpp), for blocks of this
// width. A block compares values within 9 skips or
// merges of its reference cell (columns c - 2 to c + 7 of the rows above,
// and of its own), inside the 2 W + 2 that bound allows. It needs nothing
// of the lengths, since only differences clamped to T enter a key; those
// are taken in 32 bits where the lengths do not fit 16 (see
// LengthDifferences), which the lane kernels' 16-bit bound refuses.
inline std::int16_t Sse2KeyCap(std::int32_t skipcost, std::int32_t mergecost) noexcept {
  const std::int64_t skip = skipcost;
  const std::int64_t merge = mergecost;
  const std::int64_t absSkip = skip < 0 ? -skip : skip;
  const std::int64_t absMerge = merge < 0 ? -merge : merge;
  const std::int64_t step = std::max(absSkip, 2 * skip - merge);
  const std::int64_t beaten = std::max({std::int64_t{0}, 2 * skip, 3 * skip - merge});
  // Large costs leave no room in 16 bits anyway; stopping here keeps the
  // sums below far from any limit.
  if (step > SHRT_MAX || beaten > SHRT_MAX || absMerge > SHRT_MAX) return 0;
  std::int64_t cap = 0;
  while (cap * cap <= beaten) ++cap;
  const std::int64_t block = Sse2KeyBlock;
  const std::int64_t widest = 8 * (2 * block + 2) * step + 7 + 8 * cap * cap + 8 * absMerge + 8 * absSkip + 5 +
                              2 * 8 * block * absSkip;
  return widest <= SHRT_MAX ? static_cast<std::int16_t>(cap) : std::int16_t{0};
}

// 8 * cost modulo 2^16: the key of a cost with its code bits clear.
inline std::int16_t WrappedKey(std::int32_t cost) noexcept {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(cost) * 8U));
}

[[gnu::always_inline]] inline KeyLanes LoadKeys(const std::int16_t* from) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

[[gnu::always_inline]] inline KeyLanes KeysOf(std::int32_t value) noexcept {
  return _mm_set1_epi16(static_cast<std::int16_t>(value));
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

// Every lane takes the first lane, or the last.
[[gnu::always_inline]] inline KeyLanes SpreadFirstKey(KeyLanes lanes) noexcept {
  return _mm_shuffle_epi32(_mm_shufflelo_epi16(lanes, 0), 0);
}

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

// The first list's lengths or spans of eight columns from column c, less
// one of the second list's, in 16 bits: exact where the table keeps 16-bit
// lengths, saturated from 32 bits otherwise, which clamping to [-T, T]
// then takes to the same value as the exact difference.
template <bool WideLengths>
struct LengthDifferences {
  const std::int16_t* narrow;
  const std::int32_t* wide;

  [[gnu::always_inline]] KeyLanes operator()(std::int32_t c, std::int32_t second) const noexcept {
    if constexpr (WideLengths) {
      const __m128i seconds = _mm_set1_epi32(second);
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + c));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + c + 4));
      return _mm_packs_epi32(_mm_sub_epi32(low, seconds), _mm_sub_epi32(high, seconds));
    } else {
      return _mm_sub_epi16(LoadKeys(narrow + c), KeysOf(second));
    }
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

// Row r's cells (0, r) and (1, r), or the whole row for r = 0 and 1, all
// filled by the exact rule in 32 bits, as keys.
inline void LayOutSse2Keys(const KernelTable& table, std::int32_t r, std::int32_t end) noexcept {
  const std::int32_t* costs = CostRow(table, r);
  std::int16_t* keys = Sse2KeyRow(table, r);
  for (std::int32_t c = 0; c < end; ++c) keys[c] = WrappedKey(costs[c]);
}

// The cost of the row's last cell in 32 bits, from that of cell (1, r):
// neighbouring cells differ by at most max(|skipcost|, 2 skipcost -
// mergecost), which the 16-bit bounds keep far below 2^12, so their keys
// differ by less than 2^15 and each wrapped difference is exact.
inline std::int32_t LastCostOfKeys(const std::int16_t* keys, std::int32_t cost1, std::int32_t cols) noexcept {
  std::int32_t cost = cost1;
  for (std::int32_t c = 2; c < cols; ++c) {
    const auto difference = static_cast<std::int16_t>(static_cast<std::uint16_t>(keys[c] - keys[c - 1]));
    cost += difference / 8;
  }
  return cost;
}

// Cells (2.., r) of a row r >= 2, where every candidate is valid, eight at
// a time, in 16-bit keys clamping differences to `cap`. The four
// candidates that read earlier rows are independent across columns; the
// skip of a first-list scene, K(c) = min(R(c), 8 C(c - 1) + 8 skipcost +
// 2), takes the cost bits of C(c - 1) from a prefix minimum of R(j) -
// 8 j skipcost over the columns before c, carried from block to block, and
// one more minimum then settles the cell's key. The prefix is scanned one
// column late, lane i over columns up to c + i - 1, so that the carry from
// the block before enters it as late as possible, by one minimum.
template <bool WideLengths>
void FillRowInSse2Keys(const KernelTable& table, std::int32_t r, std::int16_t cap) noexcept {
  if (r == 2) {
    LayOutSse2Keys(table, 0, table.cols);
    LayOutSse2Keys(table, 1, table.cols);
  }
  LayOutSse2Keys(table, r, 2);
  const std::int32_t skipKey = 8 * table.skipcost;
  const KeyLanes skipKeys = KeysOf(skipKey);
  const KeyLanes laneSkip = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), skipKeys);
  // Lane i of `before` below is the key of the cell before its column less
  // 8 (i - 1) skipcost (for lane 0, the carry moved by one skip, the same
  // with i = 0), with its code bits set: adding 8 (i - 1) skipcost +
  // 8 skipcost + 2 - 7 gives the key of the skip from that cell.
  const KeyLanes skipFirstFromSet = _mm_add_epi16(_mm_mullo_epi16(_mm_setr_epi16(-1, 0, 1, 2, 3, 4, 5, 6), skipKeys),
                                                  KeysOf(skipKey + static_cast<int>(Move::SkipFirst) - 7));
  const KeyLanes skipSecondStep = KeysOf(skipKey + static_cast<int>(Move::SkipSecond));
  const Sse2KeyAddend matchAddend(cap, static_cast<int>(Move::Match));
  const Sse2KeyAddend mergeFirstAddend(cap, 8 * table.mergecost + static_cast<int>(Move::MergeFirst));
  const Sse2KeyAddend mergeSecondAddend(cap, 8 * table.mergecost + static_cast<int>(Move::MergeSecond));
  const KeyLanes codeBits = KeysOf(7);

  std::int16_t* here = Sse2KeyRow(table, r);
  const std::int16_t* above = Sse2KeyRow(table, r - 1);
  const std::int16_t* above2 = Sse2KeyRow(table, r - 2);
  std::uint8_t* moves = MoveRow(table, r);
  const std::int32_t secondLength = table.secondLength[r];
  const std::int32_t secondSpan = table.secondSpan[r];
  const LengthDifferences<WideLengths> lengthLess{table.narrowFirstLength, table.firstLength};
  const LengthDifferences<WideLengths> spanLess{table.narrowFirstSpan, table.firstSpan};
  const std::int32_t cols = table.cols;

  // The key of the cell before the block, in every lane.
  KeyLanes carry = KeysOf(here[1]);
  for (std::int32_t c = 2; c < cols; c += Sse2KeyBlock) {
    const KeyLanes aboveBefore = LoadKeys(above + c - 1);
    // The block's reference, the cell left of its first column in the row
    // above, is a key with its code bits clear, so that relative keys keep
    // their code bits.
    const KeyLanes reference = SpreadFirstKey(aboveBefore);

    const KeyLanes match =
        _mm_add_epi16(_mm_sub_epi16(aboveBefore, reference), matchAddend(lengthLess(c, secondLength)));
    const KeyLanes skipSecond = _mm_add_epi16(_mm_sub_epi16(LoadKeys(above + c), reference), skipSecondStep);
    const KeyLanes mergeFirst =
        _mm_add_epi16(_mm_sub_epi16(LoadKeys(above + c - 2), reference), mergeFirstAddend(spanLess(c, secondLength)));
    const KeyLanes mergeSecond =
        _mm_add_epi16(_mm_sub_epi16(LoadKeys(above2 + c - 1), reference), mergeSecondAddend(lengthLess(c, secondSpan)));
    const KeyLanes rowIndependent =
        _mm_min_epi16(_mm_min_epi16(match, skipSecond), _mm_min_epi16(mergeFirst, mergeSecond));

    // The cost bits of the cell before each, from the late prefix minimum;
    // the code bits of a minimum of keys are those of one of them, not yet
    // the cell's own, and setting them all lets one add clear them.
    const KeyLanes late = _mm_or_si128(_mm_slli_si128(_mm_sub_epi16(rowIndependent, laneSkip), 2),
                                       _mm_setr_epi16(SHRT_MAX, 0, 0, 0, 0, 0, 0, 0));
    const KeyLanes skipped = _mm_sub_epi16(carry, _mm_sub_epi16(reference, skipKeys));
    const KeyLanes before = _mm_min_epi16(PrefixMinOfKeys(late), skipped);
    const KeyLanes key = _mm_add_epi16(
        _mm_min_epi16(rowIndependent, _mm_add_epi16(_mm_or_si128(before, codeBits), skipFirstFromSet)), reference);

    _mm_storeu_si128(reinterpret_cast<__m128i*>(here + c), _mm_andnot_si128(codeBits, key));
    StoreKeyCodes(moves + c / 2, _mm_and_si128(key, codeBits));
    carry = SpreadLastKey(key);
  }
  // The last block also coded columns past the end: keep the row's unused
  // half byte clear, as the readable fill leaves it.
  if ((cols & 1) != 0) moves[cols / 2] &= 0x0F;
  // The driver reads the last row's last cost.
  if (r == table.rows - 1) CostRow(table, r)[cols - 1] = LastCostOfKeys(here, CostRow(table, r)[1], cols);
}

}  // namespace
}  // namespace cutweave

#endif  // defined(__SSE2__)
