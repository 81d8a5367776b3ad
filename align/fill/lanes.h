// The vector helpers of the lane kernels: W lanes of 32 bits or of 16, written once for every width.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

template <int W>
using LaneVector [[gnu::vector_size(sizeof(std::int32_t) * W)]] = std::int32_t;
template <int W>
using NibbleBytes [[gnu::vector_size(W / 2)]] = std::uint8_t;

template <int W>
[[gnu::always_inline]] inline LaneVector<W> LoadLanes(const std::int32_t* from) noexcept {
  LaneVector<W> lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

template <int W>
[[gnu::always_inline]] inline LaneVector<W> Min(LaneVector<W> a, LaneVector<W> b) noexcept {
  return a < b ? a : b;
}

// Lane i takes lane i - K of `lanes`; the first K lanes take those of `fill`.
template <int W, int K, int... I>
[[gnu::always_inline]] inline LaneVector<W> ShiftUp(LaneVector<W> lanes, LaneVector<W> fill,
                                                    std::integer_sequence<int, I...>) noexcept {
  return __builtin_shufflevector(fill, lanes, (I < K ? I : W + I - K)...);
}

template <int W, int K>
[[gnu::always_inline]] inline LaneVector<W> ShiftUp(LaneVector<W> lanes, LaneVector<W> fill) noexcept {
  return ShiftUp<W, K>(lanes, fill, std::make_integer_sequence<int, W>{});
}

template <int W, int... I>
[[gnu::always_inline]] inline LaneVector<W> BroadcastLast(LaneVector<W> lanes,
                                                          std::integer_sequence<int, I...>) noexcept {
  return __builtin_shufflevector(lanes, lanes, (I * 0 + W - 1)...);
}

template <int W, int... I>
[[gnu::always_inline]] inline LaneVector<W> LaneIndices(std::integer_sequence<int, I...>) noexcept {
  return LaneVector<W>{I...};
}

// Where the kernel file is built for AVX2, the eight-lane fill spells out
// its moves across the two 128-bit halves: the compiler's choice for them,
// a full lane permutation, costs several times more on some AVX2 CPUs
// (those that split 256-bit work in halves) than the in-half shuffles and
// half inserts used here.

// Lane i takes lane i - 1 of `lanes`; lane 0 takes `carry`, which is the
// same in every lane.
template <int W>
[[gnu::always_inline]] inline LaneVector<W> ShiftInCarry(LaneVector<W> lanes, LaneVector<W> carry) noexcept {
#if defined(__AVX2__)
  if constexpr (W == 8) {
    const auto value = std::bit_cast<__m256i>(lanes);
    // Each half with the half below it (the carry below the low half),
    // shifted up by one lane.
    const __m256i below = _mm256_inserti128_si256(std::bit_cast<__m256i>(carry), _mm256_castsi256_si128(value), 1);
    return std::bit_cast<LaneVector<W>>(_mm256_alignr_epi8(value, below, 12));
  }
#endif
  return ShiftUp<W, 1>(lanes, carry);
}

// Every lane takes the last lane of `lanes`.
template <int W>
[[gnu::always_inline]] inline LaneVector<W> SpreadLast(LaneVector<W> lanes) noexcept {
#if defined(__AVX2__)
  if constexpr (W == 8) {
    const __m256i lastOfHalves = _mm256_shuffle_epi32(std::bit_cast<__m256i>(lanes), 0xFF);
    return std::bit_cast<LaneVector<W>>(_mm256_permute4x64_epi64(lastOfHalves, 0xFF));
  }
#endif
  return BroadcastLast<W>(lanes, std::make_integer_sequence<int, W>{});
}

// Lane i takes lane i - K of its own group of four, the first K lanes of
// each group those of `fill`: a shift within each 128-bit half, one cheap
// instruction, where a shift across halves costs two.
template <int W, int K, int... I>
[[gnu::always_inline]] inline LaneVector<W> ShiftUpInFours(LaneVector<W> lanes, LaneVector<W> fill,
                                                           std::integer_sequence<int, I...>) noexcept {
  return __builtin_shufflevector(fill, lanes, (I % 4 < K ? I : W + I - K)...);
}

// Lane i takes the last lane of the group of four before its own; the
// first group keeps its first lane, which lies at or above every lane of
// its group once each group is scanned.
template <int W, int... I>
[[gnu::always_inline]] inline LaneVector<W> LastOfGroupBefore(LaneVector<W> lanes,
                                                              std::integer_sequence<int, I...>) noexcept {
  return __builtin_shufflevector(lanes, lanes, (I < 4 ? 0 : I - I % 4 - 1)...);
}

// Lane i = min over j <= i of lane j.
template <int W>
[[gnu::always_inline]] inline LaneVector<W> PrefixMin(LaneVector<W> lanes) noexcept {
  const LaneVector<W> none = LaneVector<W>{} + INT_MAX;
  if constexpr (W == 8) {
    // Both halves scanned on their own, then the low half's minimum carried
    // into the high one: three shuffles instead of five.
    const auto indices = std::make_integer_sequence<int, W>{};
    lanes = Min<W>(lanes, ShiftUpInFours<W, 1>(lanes, none, indices));
    lanes = Min<W>(lanes, ShiftUpInFours<W, 2>(lanes, none, indices));
#if defined(__AVX2__)
    // The low half's last lane, spread over the high half above `none`.
    const __m128i lowLast = _mm256_castsi256_si128(_mm256_shuffle_epi32(std::bit_cast<__m256i>(lanes), 0xFF));
    const __m256i carried = _mm256_inserti128_si256(std::bit_cast<__m256i>(none), lowLast, 1);
    return Min<W>(lanes, std::bit_cast<LaneVector<W>>(carried));
#else
    return Min<W>(lanes, LastOfGroupBefore<W>(lanes, indices));
#endif
  } else {
    lanes = Min<W>(lanes, ShiftUp<W, 1>(lanes, none));
    lanes = Min<W>(lanes, ShiftUp<W, 2>(lanes, none));
    lanes = Min<W>(lanes, ShiftUp<W, 4>(lanes, none));
    if constexpr (W > 8) lanes = Min<W>(lanes, ShiftUp<W, 8>(lanes, none));
    return lanes;
  }
}

// d * d with |d| clamped to `cap`: a candidate whose |d| reaches the cap
// loses whatever its exact cost, and the clamp keeps the square in 32 bits.
template <int W>
[[gnu::always_inline]] inline LaneVector<W> ClampedSquare(LaneVector<W> d, LaneVector<W> cap) noexcept {
  LaneVector<W> magnitude = d < 0 ? -d : d;
  magnitude = Min<W>(magnitude, cap);
  return magnitude * magnitude;
}

template <int W>
using PairLanes [[gnu::vector_size(sizeof(std::int32_t) * W)]] = std::uint64_t;
template <int W>
using LaneBytes [[gnu::vector_size(sizeof(std::int32_t) * W)]] = std::uint8_t;

// Packs the codes of W columns, two to a byte (even column low), at `to`:
// seen as 64-bit lanes, each pair holds the even code in bits 0-3 and the
// odd one in bits 32-35, which a shift by 28 brings to bits 4-7; the low
// byte of every 64-bit lane is then gathered.
template <int W, int... I>
[[gnu::always_inline]] inline void StoreNibbles(std::uint8_t* to, LaneVector<W> codes,
                                                std::integer_sequence<int, I...>) noexcept {
  PairLanes<W> pairs;
  std::memcpy(&pairs, &codes, sizeof pairs);
  pairs |= pairs >> 28;
  NibbleBytes<W> packed;
  if constexpr (W >= 16) {
    // One narrowing instruction where AVX-512 has it.
    packed = __builtin_convertvector(pairs, NibbleBytes<W>);
#if defined(__AVX2__)
  } else if constexpr (W == 8) {
    // The four bytes sit at the starts of 32-bit lanes 0 and 2 of each
    // half: each half gathers its two into its own byte pair, and the high
    // half's pair is laid beside the low one's.
    const __m256i gather = _mm256_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                            -1, -1, 0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i gathered = _mm256_shuffle_epi8(std::bit_cast<__m256i>(pairs), gather);
    const __m128i both = _mm_or_si128(_mm256_castsi256_si128(gathered), _mm256_extracti128_si256(gathered, 1));
    const auto word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(both));
    std::memcpy(&packed, &word, sizeof packed);
#else
  } else if constexpr (W == 8) {
    // The four bytes sit at the starts of 32-bit lanes 0, 2, 4 and 6: one
    // shuffle brings those lanes into the low half and one more picks their
    // bytes, where gathering the bytes from both halves at once takes four.
    using Words = LaneVector<W>;
    using HalfWords [[gnu::vector_size(16)]] = std::int32_t;
    using HalfBytes [[gnu::vector_size(16)]] = std::uint8_t;
    Words words;
    std::memcpy(&words, &pairs, sizeof words);
    const HalfWords evenWords = __builtin_shufflevector(words, words, 0, 2, 4, 6);
    HalfBytes bytes;
    std::memcpy(&bytes, &evenWords, sizeof bytes);
    packed = __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12);
#endif
  } else {
    LaneBytes<W> bytes;
    std::memcpy(&bytes, &pairs, sizeof bytes);
    packed = __builtin_shufflevector(bytes, bytes, (8 * I)...);
  }
  std::memcpy(to, &packed, sizeof packed);
}

// W lanes of 16 bits, for the keys of the 16-bit kernels.

template <int W>
using NarrowVector [[gnu::vector_size(sizeof(std::int16_t) * W)]] = std::int16_t;
template <int W>
using NarrowUnsigned [[gnu::vector_size(sizeof(std::int16_t) * W)]] = std::uint16_t;  // keys modulo 2^16
template <int W>
using NarrowPairs [[gnu::vector_size(sizeof(std::int16_t) * W)]] = std::uint32_t;  // W / 2 pairs of lanes
template <int W>
using NarrowNibbles [[gnu::vector_size(W / 2)]] = std::uint8_t;

template <int W>
[[gnu::always_inline]] inline NarrowVector<W> LoadNarrow(const std::int16_t* from) noexcept {
  NarrowVector<W> lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

template <int W>
[[gnu::always_inline]] inline NarrowVector<W> NarrowMin(NarrowVector<W> a, NarrowVector<W> b) noexcept {
  return a < b ? a : b;
}

// Lane i takes lane i - K of `lanes`; the first K lanes take the last K of
// `before`, the vector of the columns just before.
template <int W, int K, int... I>
[[gnu::always_inline]] inline NarrowVector<W> ShiftInFrom(NarrowVector<W> before, NarrowVector<W> lanes,
                                                         std::integer_sequence<int, I...>) noexcept {
  return __builtin_shufflevector(before, lanes, (I < K ? W - K + I : W + I - K)...);
}

template <int W, int K, int... I>
[[gnu::always_inline]] inline NarrowVector<W> ShiftPairsInFrom(NarrowVector<W> before, NarrowVector<W> lanes,
                                                              std::integer_sequence<int, I...>) noexcept {
  using Pairs [[gnu::vector_size(sizeof(std::int16_t) * W)]] = std::int32_t;
  Pairs beforePairs;
  Pairs lanePairs;
  std::memcpy(&beforePairs, &before, sizeof before);
  std::memcpy(&lanePairs, &lanes, sizeof lanes);
  constexpr int P = W / 2;
  constexpr int S = K / 2;
  const Pairs shifted = __builtin_shufflevector(beforePairs, lanePairs, (I < S ? P - S + I : P + I - S)...);
  NarrowVector<W> result;
  std::memcpy(&result, &shifted, sizeof result);
  return result;
}

// Shifts by an even number of lanes move whole 32-bit pairs, which some
// instruction sets do in one cheaper instruction than a shift of 16-bit
// lanes.
template <int W, int K>
[[gnu::always_inline]] inline NarrowVector<W> ShiftInFrom(NarrowVector<W> before, NarrowVector<W> lanes) noexcept {
  if constexpr (K % 2 == 0) {
    return ShiftPairsInFrom<W, K>(before, lanes, std::make_integer_sequence<int, W / 2>{});
  } else {
    return ShiftInFrom<W, K>(before, lanes, std::make_integer_sequence<int, W>{});
  }
}

template <int W, int... I>
[[gnu::always_inline]] inline NarrowVector<W> SpreadLastNarrow(NarrowVector<W> lanes,
                                                               std::integer_sequence<int, I...>) noexcept {
  return __builtin_shufflevector(lanes, lanes, (I * 0 + W - 1)...);
}

template <int W, int... I>
[[gnu::always_inline]] inline NarrowVector<W> NarrowIndices(std::integer_sequence<int, I...>) noexcept {
  return NarrowVector<W>{static_cast<std::int16_t>(I)...};
}

// Lane i = min over j <= i of lane j, in log2(W) shifted minima.
template <int W>
[[gnu::always_inline]] inline NarrowVector<W> NarrowPrefixMin(NarrowVector<W> lanes) noexcept {
  const NarrowVector<W> none = NarrowVector<W>{} + SHRT_MAX;
  lanes = NarrowMin<W>(lanes, ShiftInFrom<W, 1>(none, lanes));
  lanes = NarrowMin<W>(lanes, ShiftInFrom<W, 2>(none, lanes));
  lanes = NarrowMin<W>(lanes, ShiftInFrom<W, 4>(none, lanes));
  lanes = NarrowMin<W>(lanes, ShiftInFrom<W, 8>(none, lanes));
  if constexpr (W > 16) lanes = NarrowMin<W>(lanes, ShiftInFrom<W, 16>(none, lanes));
  return lanes;
}

// Packs the codes of W columns, two to a byte (even column low), at `to`:
// seen as 32-bit lanes, each pair holds the even code in bits 0-2 and the
// odd one in bits 16-18, which a shift by 12 brings to bits 4-6. Where the
// instruction set has it, one multiply-add of each pair by (1, 16) does the
// shift and the merge at once.
template <int W>
[[gnu::always_inline]] inline void StoreNarrowNibbles(std::uint8_t* to, NarrowVector<W> codes) noexcept {
#if defined(__AVX512BW__)
  if constexpr (W == 32) {
    const __m512i pairs = _mm512_madd_epi16(std::bit_cast<__m512i>(codes), _mm512_set1_epi32(0x0010'0001));
    _mm512_mask_cvtepi32_storeu_epi8(to, 0xFFFF, pairs);
    return;
  }
#endif
#if defined(__AVX2__)
  if constexpr (W == 16) {
    const __m256i pairs = _mm256_madd_epi16(std::bit_cast<__m256i>(codes), _mm256_set1_epi32(0x0010'0001));
    // Without AVX-512's narrowing, the compiler takes the bytes out one by
    // one: gather the low byte of every pair within each half, then lay the
    // high half's four beside the low half's.
    const __m256i gather = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                            0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i gathered = _mm256_shuffle_epi8(pairs, gather);
    const __m128i both =
        _mm_unpacklo_epi32(_mm256_castsi256_si128(gathered), _mm256_extracti128_si256(gathered, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), both);
    return;
  }
#endif
  NarrowPairs<W> pairs;
  std::memcpy(&pairs, &codes, sizeof pairs);
  pairs |= pairs >> 12;
  const auto nibbles = __builtin_convertvector(pairs, NarrowNibbles<W>);
  std::memcpy(to, &nibbles, sizeof nibbles);
}

}  // namespace
}  // namespace cutweave
