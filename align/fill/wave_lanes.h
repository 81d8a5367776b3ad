// The vector helpers of the anti-diagonal fill: W lanes of 16-bit keys, their shifts, minima and the candidates' addends.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "align/fill/lanes.h"
#include "align/move.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

template <int W>
using WaveKeys = NarrowUnsigned<W>;
template <int W>
using WaveCodeBytes [[gnu::vector_size(W)]] = std::uint8_t;

template <int W, int... I>
[[gnu::always_inline]] inline WaveKeys<W> WaveLaneIndices(std::integer_sequence<int, I...>) noexcept {
  return WaveKeys<W>{static_cast<std::uint16_t>(I)...};
}

template <int W>
[[gnu::always_inline]] inline WaveKeys<W> LoadWave(const std::int16_t* from) noexcept {
  WaveKeys<W> lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

template <int W>
[[gnu::always_inline]] inline WaveKeys<W> WaveMin(WaveKeys<W> a, WaveKeys<W> b) noexcept {
  const auto signedA = std::bit_cast<NarrowVector<W>>(a);
  const auto signedB = std::bit_cast<NarrowVector<W>>(b);
  return std::bit_cast<WaveKeys<W>>(signedA < signedB ? signedA : signedB);
}

// The compiler regroups a chain of minima as it likes, since they commute;
// this keeps `lanes` as it stands, so that what is minimised with it after
// joins last.
template <int W>
[[gnu::always_inline]] inline void KeepGrouped([[maybe_unused]] WaveKeys<W>& lanes) noexcept {
#if defined(__AVX512BW__)
  asm("" : "+v"(lanes));
#elif defined(__AVX2__)
  asm("" : "+x"(lanes));
#endif
}

// Lane i takes lane i - 1 of `lanes`; lane 0 takes the high half of the
// 32 bits `pair` holds in every pair of lanes.
template <int W, int... I>
[[gnu::always_inline]] inline WaveKeys<W> ShiftInOne(WaveKeys<W> lanes, WaveKeys<W> pair,
                                                    std::integer_sequence<int, I...>) noexcept {
#if defined(__AVX2__) && !defined(__AVX512BW__)
  // Each 128-bit half aligned against the half below it, the pair's below
  // the low one: two cheap instructions where the compiler takes five.
  if constexpr (W == 16) {
    const auto value = std::bit_cast<__m256i>(lanes);
    const __m256i below = _mm256_permute2x128_si256(value, std::bit_cast<__m256i>(pair), 0x02);
    return std::bit_cast<WaveKeys<W>>(_mm256_alignr_epi8(value, below, 14));
  }
#endif
  return __builtin_shufflevector(lanes, pair, (I == 0 ? W + 1 : I - 1)...);
}

// The tie ranks the strips' keys carry in their low 3 bits in place of the
// move codes: in the codes' order, so that ties go as they do everywhere
// else, and with the two skips' adding up to 8 (see WaveStrip). Rank 0 is
// no move's, which lets one byte lookup map a lane's rank to its code.
enum WaveRank : int {
  RankOfMatch = 1,
  RankOfSkipFirst = 3,
  RankOfSkipSecond = 5,
  RankOfMergeFirst = 6,
  RankOfMergeSecond = 7,
};

// The move code of each rank, 0 to 7, in every 16 bytes: a lane's rank in
// its low byte picks its code, and its high byte, 0, picks rank 0's, 0.
constexpr std::array<std::uint8_t, 64> CodesOfRanksInBytes() noexcept {
  std::array<std::uint8_t, 64> bytes{};
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    bytes[at + RankOfMatch] = static_cast<std::uint8_t>(Move::Match);
    bytes[at + RankOfSkipFirst] = static_cast<std::uint8_t>(Move::SkipFirst);
    bytes[at + RankOfSkipSecond] = static_cast<std::uint8_t>(Move::SkipSecond);
    bytes[at + RankOfMergeFirst] = static_cast<std::uint8_t>(Move::MergeFirst);
    bytes[at + RankOfMergeSecond] = static_cast<std::uint8_t>(Move::MergeSecond);
  }
  return bytes;
}
inline constexpr std::array<std::uint8_t, 64> CodeOfRankBytes = CodesOfRanksInBytes();

// The move code of each lane's rank.
template <int W>
[[gnu::always_inline]] inline WaveKeys<W> CodesOfRanks(WaveKeys<W> ranks) noexcept {
#if defined(__AVX512BW__)
  if constexpr (W == 32) {
    return std::bit_cast<WaveKeys<W>>(
        _mm512_shuffle_epi8(_mm512_loadu_si512(CodeOfRankBytes.data()), std::bit_cast<__m512i>(ranks)));
  }
#endif
#if defined(__AVX2__)
  if constexpr (W == 16) {
    return std::bit_cast<WaveKeys<W>>(_mm256_shuffle_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(CodeOfRankBytes.data())), std::bit_cast<__m256i>(ranks)));
  }
#endif
  WaveKeys<W> codes{};
  for (int i = 0; i < W; ++i) codes[i] = CodeOfRankBytes[ranks[i] & 7];
  return codes;
}

// What a candidate adds to the key it extends, 8 min(|d|, T)^2 plus its
// fixed step, for the difference d = first - second of its lengths (|d| of
// T or more loses, as in KeyAddend). Where AVX-512 offers a lookup of 32
// lanes, it reads a table by the index d + T, clamped to 2T + 1, from the
// second length less T; otherwise it squares.
template <int W>
struct WaveAddend {
  WaveKeys<W> reach;
  WaveKeys<W> step;
  WaveKeys<W> byIndex;  // lane k: 8 min(|k - T|, T)^2 + step, for k <= 2T + 1 < W

  WaveAddend(std::int16_t cap, std::int16_t stepValue) noexcept
      : reach(WaveKeys<W>{} + static_cast<std::uint16_t>(cap)),
        step(WaveKeys<W>{} + static_cast<std::uint16_t>(stepValue)),
        byIndex{} {
    for (int k = 0; k < W && k <= 2 * cap + 1; ++k) {
      const int magnitude = k < cap ? cap - k : (k - cap > cap ? cap : k - cap);
      byIndex[k] = static_cast<std::uint16_t>(8 * magnitude * magnitude + stepValue);
    }
  }

  // `second` is the second length, `secondLessCap` the same less T.
  [[gnu::always_inline]] WaveKeys<W> operator()(WaveKeys<W> first, [[maybe_unused]] WaveKeys<W> second,
                                                [[maybe_unused]] WaveKeys<W> secondLessCap) const noexcept {
#if defined(__AVX512BW__)
    if constexpr (W == 32) {
      const WaveKeys<W> last = reach + reach + 1;
      WaveKeys<W> index = first - secondLessCap;
      index = index < last ? index : last;
      return std::bit_cast<WaveKeys<W>>(
          _mm512_permutexvar_epi16(std::bit_cast<__m512i>(index), std::bit_cast<__m512i>(byIndex)));
    }
#endif
    // Both lengths lie within 0 to 32,767, so their difference is exact.
    const auto d = std::bit_cast<NarrowVector<W>>(first - second);
    auto magnitude = std::bit_cast<WaveKeys<W>>(d < 0 ? -d : d);
    magnitude = magnitude < reach ? magnitude : reach;
    return magnitude * magnitude * 8 + step;
  }
};

}  // namespace
}  // namespace cutweave
