// One interior row in four SSE2 lanes of 32-bit keys kept modulo 2^32: the SSE2 kernel's path for larger costs.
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
#include "align/fill/sse2_key_row.h"
#include "align/move.h"

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

// The scheme of sse2_key_row.h in 32-bit lanes, four columns a block: keys
// modulo 2^32, each block's values compared relative to the key of the cell
// left of its first column in the row above. SSE2 has no 32-bit minimum, so
// each costs four instructions; squares are taken in 16 bits, where SSE2
// multiplies.

constexpr std::int32_t Sse2Key32Block = 4;

// The tight clamp T for 32-bit keys in blocks of Sse2Key32Block columns, or
// 0 where some key could leave 32 bits or T exceeds what a 16-bit square
// takes: the bound of Sse2KeyCap in 32 bits.
inline std::int32_t Sse2Key32Cap(std::int32_t skipcost, std::int32_t mergecost) noexcept {
  const std::int64_t skip = skipcost;
  const std::int64_t merge = mergecost;
  const std::int64_t absSkip = skip < 0 ? -skip : skip;
  const std::int64_t absMerge = merge < 0 ? -merge : merge;
  const std::int64_t step = std::max(absSkip, 2 * skip - merge);
  const std::int64_t beaten = std::max({std::int64_t{0}, 2 * skip, 3 * skip - merge});
  // T above 2^14 leaves no room for 8 T^2 in 32 bits anyway.
  constexpr std::int64_t largestCap = std::int64_t{1} << 14;
  if (beaten >= largestCap * largestCap) return 0;
  std::int64_t cap = 0;
  while (cap * cap <= beaten) ++cap;
  const std::int64_t block = Sse2Key32Block;
  const std::int64_t widest = 8 * (2 * block + 2) * step + 7 + 8 * cap * cap + 8 * absMerge + 8 * absSkip + 5 +
                              2 * 8 * block * absSkip;
  return widest <= INT_MAX ? static_cast<std::int32_t>(cap) : 0;
}

// Row r's keys, modulo 2^32 and with their code bits clear, in its rolling
// cost row two places on: column c's key at place c + 2, so that places 0
// and 1 keep the costs of columns 0 and 1, which the exact rule of the
// next rows reads. The row's padding holds the shift.
inline std::int32_t* Sse2Key32Row(const KernelTable& table, std::int32_t r) noexcept { return CostRow(table, r) + 2; }

inline std::int32_t WrappedKey32(std::int32_t cost) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(cost) * 8U);
}

[[gnu::always_inline]] inline __m128i LoadKeys32(const std::int32_t* from) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

[[gnu::always_inline]] inline __m128i Min32(__m128i a, __m128i b) noexcept {
  const __m128i aSmaller = _mm_cmplt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(aSmaller, a), _mm_andnot_si128(aSmaller, b));
}

// Lane i = min over j <= i of lane j; the lanes shifted in (zero) raised to
// the largest key.
[[gnu::always_inline]] inline __m128i PrefixMinOfKeys32(__m128i lanes) noexcept {
  lanes = Min32(lanes, _mm_or_si128(_mm_slli_si128(lanes, 4), _mm_setr_epi32(INT_MAX, 0, 0, 0)));
  return Min32(lanes, _mm_or_si128(_mm_slli_si128(lanes, 8), _mm_setr_epi32(INT_MAX, INT_MAX, 0, 0)));
}

// 8 min(|d|, T)^2 plus a fixed step, for 32-bit differences d: saturated to
// 16 bits, clamped to [-T, T] there and squared by a multiply-add with a
// zero high half.
struct Sse2Key32Addend {
  KeyLanes lowest;   // -T, in 16-bit lanes
  KeyLanes highest;  // T
  __m128i step;

  Sse2Key32Addend(std::int32_t cap, std::int32_t stepValue) noexcept
      : lowest(KeysOf(-cap)), highest(KeysOf(cap)), step(_mm_set1_epi32(stepValue)) {}

  [[gnu::always_inline]] __m128i operator()(__m128i d) const noexcept {
    const KeyLanes clamped = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(d, d), lowest), highest);
    const __m128i widened = _mm_unpacklo_epi16(clamped, _mm_setzero_si128());
    return _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(widened, widened), 3), step);
  }
};

// Packs the codes of four columns, two to a byte (even column low), at `to`.
[[gnu::always_inline]] inline void StoreKey32Codes(std::uint8_t* to, __m128i codes) noexcept {
  const KeyLanes pairs = _mm_madd_epi16(_mm_packs_epi32(codes, codes), _mm_setr_epi16(1, 16, 1, 16, 1, 16, 1, 16));
  const KeyLanes words = _mm_packs_epi32(pairs, pairs);
  const auto packed = static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  std::memcpy(to, &packed, sizeof packed);
}

// Columns [begin, end) of row r, filled by the exact rule in 32 bits, as
// keys; downwards, since the keys lie two places above the costs they come
// from.
inline void LayOutSse2Keys32(const KernelTable& table, std::int32_t r, std::int32_t begin, std::int32_t end) noexcept {
  const std::int32_t* costs = CostRow(table, r);
  std::int32_t* keys = Sse2Key32Row(table, r);
  for (std::int32_t c = end - 1; c >= begin; --c) keys[c] = WrappedKey32(costs[c]);
}

// The cost of the row's last cell in 32 bits, from that of cell (1, r);
// neighbouring keys differ by less than 2^31 (see Sse2Key32Cap).
inline std::int32_t LastCostOfKeys32(const std::int32_t* keys, std::int32_t cost1, std::int32_t cols) noexcept {
  std::int32_t cost = cost1;
  for (std::int32_t c = 2; c < cols; ++c) {
    const std::uint32_t difference = static_cast<std::uint32_t>(keys[c]) - static_cast<std::uint32_t>(keys[c - 1]);
    cost += static_cast<std::int32_t>(difference) / 8;
  }
  return cost;
}

// Cells (2.., r) of a row r >= 2, four at a time, as FillRowInSse2Keys
// does in 16 bits.
inline void FillRowInSse2Keys32(const KernelTable& table, std::int32_t r, std::int32_t cap) noexcept {
  if (r == 2) {
    LayOutSse2Keys32(table, 0, 0, table.cols);
    LayOutSse2Keys32(table, 1, 0, table.cols);
  }
  LayOutSse2Keys32(table, r, 0, 2);
  // Sse2Key32Cap has bounded these well within 32 bits.
  const std::int32_t skipKey = 8 * table.skipcost;
  const std::int32_t mergeKey = 8 * table.mergecost;
  const __m128i skipKeys = _mm_set1_epi32(skipKey);
  const __m128i laneSkip = _mm_setr_epi32(0, skipKey, 2 * skipKey, 3 * skipKey);
  const __m128i skipSecondStep = _mm_set1_epi32(skipKey + static_cast<int>(Move::SkipSecond));
  const Sse2Key32Addend matchAddend(cap, static_cast<int>(Move::Match));
  const Sse2Key32Addend mergeFirstAddend(cap, mergeKey + static_cast<int>(Move::MergeFirst));
  const Sse2Key32Addend mergeSecondAddend(cap, mergeKey + static_cast<int>(Move::MergeSecond));
  const __m128i codeBits = _mm_set1_epi32(7);
  const __m128i skipFirstFromSet = _mm_set1_epi32(skipKey + static_cast<int>(Move::SkipFirst) - 7);

  std::int32_t* here = Sse2Key32Row(table, r);
  const std::int32_t* above = Sse2Key32Row(table, r - 1);
  const std::int32_t* above2 = Sse2Key32Row(table, r - 2);
  std::uint8_t* moves = MoveRow(table, r);
  const __m128i secondLength = _mm_set1_epi32(table.secondLength[r]);
  const __m128i secondSpan = _mm_set1_epi32(table.secondSpan[r]);
  const std::int32_t* firstLengths = table.firstLength;
  const std::int32_t* firstSpans = table.firstSpan;
  const std::int32_t cols = table.cols;

  __m128i carry = _mm_set1_epi32(here[1]);
  for (std::int32_t c = 2; c < cols; c += Sse2Key32Block) {
    const __m128i aboveBefore = LoadKeys32(above + c - 1);
    const __m128i reference = _mm_shuffle_epi32(aboveBefore, 0);
    const __m128i firstLength = LoadKeys32(firstLengths + c);

    const __m128i match =
        _mm_add_epi32(_mm_sub_epi32(aboveBefore, reference), matchAddend(_mm_sub_epi32(firstLength, secondLength)));
    const __m128i skipSecond = _mm_add_epi32(_mm_sub_epi32(LoadKeys32(above + c), reference), skipSecondStep);
    const __m128i mergeFirst = _mm_add_epi32(_mm_sub_epi32(LoadKeys32(above + c - 2), reference),
                                             mergeFirstAddend(_mm_sub_epi32(LoadKeys32(firstSpans + c), secondLength)));
    const __m128i mergeSecond = _mm_add_epi32(_mm_sub_epi32(LoadKeys32(above2 + c - 1), reference),
                                              mergeSecondAddend(_mm_sub_epi32(firstLength, secondSpan)));
    const __m128i rowIndependent = Min32(Min32(match, skipSecond), Min32(mergeFirst, mergeSecond));

    const __m128i carried = _mm_sub_epi32(carry, reference);
    const __m128i chained = _mm_add_epi32(
        Min32(PrefixMinOfKeys32(_mm_sub_epi32(rowIndependent, laneSkip)), _mm_add_epi32(carried, skipKeys)),
        laneSkip);
    const __m128i before = _mm_or_si128(_mm_slli_si128(chained, 4), _mm_srli_si128(carried, 12));
    const __m128i key = _mm_add_epi32(
        Min32(rowIndependent, _mm_add_epi32(_mm_or_si128(before, codeBits), skipFirstFromSet)), reference);

    _mm_storeu_si128(reinterpret_cast<__m128i*>(here + c), _mm_andnot_si128(codeBits, key));
    StoreKey32Codes(moves + c / 2, _mm_and_si128(key, codeBits));
    carry = _mm_shuffle_epi32(key, 0xFF);
  }
  if ((cols & 1) != 0) moves[cols / 2] &= 0x0F;
  if (r == table.rows - 1) {
    const std::int32_t last = LastCostOfKeys32(here, CostRow(table, r)[1], cols);
    CostRow(table, r)[cols - 1] = last;
  }
}

}  // namespace
}  // namespace cutweave

#endif  // defined(__SSE2__)
