// The fill in strips of W rows, one row a lane, along anti-diagonals in 16-bit keys, written once for every width.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "align/fill/kernels.h"
#include "align/fill/lanes.h"
#include "align/fill/narrow_row.h"
#include "align/fill/row_driver.h"
#include "align/fill/wave_lanes.h"
#include "align/fill/wave_rows.h"
#include "align/move.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

// Lane i of a strip holds row r0 + i; step t fills cell (t - 2i, r0 + i) in
// every lane at once. The cells a cell's candidates read were filled by the
// steps before, so no candidate waits for another cell of its step and the
// in-row skip needs no scan: it is the same lane one step back. The cell
// above was filled two steps back, one lane down, which leaves the shift
// across lanes, the slowest instruction of a step, a step's time to finish;
// and every lane's cells of a step lie in columns of one parity, so a pair
// of steps gives every row its next byte of codes. A step keeps no cost
// itself, only each cell's increments over its neighbours, in keys (8 x
// cost): over the cell above and over the cell before. Relative to a cell's
// match source, the cell above and before it, each candidate's source is
// then one increment away: the skip of a first-list scene the increment of
// the cell before over the cell above it, the skip of a second-list scene
// that of the cell above over the match source, and the merges those of the
// match source over its own neighbours, negated. The rows above read one
// lane down, two steps late, the first lane taking the increments of the
// strip before's last row.
//
// The increments are kept less a skip's key: over the cell above less the
// second skip's, SS, over the cell before less the first's, SF; and every
// candidate is offset by -(SF + SS), which the addends' tables hold. A
// skip's candidate is then that increment itself, the first skip's
// a - SS = (a + SF) - (SF + SS) for the true increment a, with nothing to
// add on the steps' longest chain; and the new cell's key m less the
// offset gives the new increments as before: m - (b - SF) is its true
// increment over the cell above, less SS. For the key's low bits to stay
// those of its move, SF + SS must be a multiple of 8: the keys carry tie
// ranks (WaveRank) in the codes' order, which each step maps back to
// codes. The increments and candidates stay within the bounds
// NarrowLaneDifferenceCap proves for the row fill, which compares values
// relative to a block's reference cell further off than the offset.

// Whether the anti-diagonal fill takes this table in W lanes: 16-bit keys
// proven exact, its addends' table within one vector, a row of more than
// the two edge cells, and at least one whole strip.
template <int W>
bool WaveFits(const KernelTable& table) noexcept {
  return WaveStripsFit(table, W);
}

// One strip, rows r0 to r0 + W - 1 of a table WaveFits takes.
template <int W>
class WaveStrip {
 public:
  using Keys = WaveKeys<W>;

  WaveStrip(const KernelTable& table, std::int32_t r0, WaveRow rowIn, WaveRow rowOut) noexcept
      : table_(table),
        r0_(r0),
        rowIn_(rowIn),
        rowOut_(rowOut),
        match_(table.narrowCap, StepOfCandidate(table, RankOfMatch, 0)),
        mergeFirst_(table.narrowCap,
                    StepOfCandidate(table, 8 * table.mergecost + RankOfMergeFirst, SkipKeysOf(table).first)),
        mergeSecond_(table.narrowCap,
                     StepOfCandidate(table, 8 * table.mergecost + RankOfMergeSecond, SkipKeysOf(table).second)) {
    for (int i = 0; i < W; ++i) {
      const std::int32_t r = r0 + i;
      secondLength_[i] = static_cast<std::uint16_t>(table.secondLength[r]);
      secondSpan_[i] = static_cast<std::uint16_t>(table.secondSpan[r]);
      laneChunk1_[i] = RowOfLane(i) + (WaveChunk - 1 - i);
    }
  }

  // A candidate's fixed addend: its own key, the offset, and the skip's key
  // that the increment it subtracts was kept less.
  static std::int16_t StepOfCandidate(const KernelTable& table, int key, std::uint16_t keptLess) noexcept {
    const WaveSkipKeys skips = SkipKeysOf(table);
    return static_cast<std::int16_t>(key - skips.first - skips.second - keptLess);
  }

  void Fill() noexcept {
    FillEdges();
    const std::int32_t chunks = WaveChunksFor(table_.cols, W);
    // The chunks in which some lane passes column 1, at step 2i + 1.
    constexpr std::int32_t edgeChunks = (2 * W + 1) / (2 * WaveChunk) + 1;
    for (std::int32_t k = 0; k < chunks; ++k) {
      if (k < edgeChunks) {
        RunChunk<true>(k);
      } else {
        RunChunk<false>(k);
      }
    }
    WriteChunk(chunks - 1);
    ClearPastLastColumn();
  }

 private:
  // Columns 0 and 1 of every row of the strip by the exact rule, in order,
  // and the increments of column 1, which the steps that reach it take in.
  void FillEdges() noexcept {
    for (int i = 0; i < W; ++i) {
      const std::int32_t aboveCost = CostRow(table_, r0_ + i - 1)[1];
      FillCellsByRule(table_, r0_ + i, 2);
      const std::int32_t* costs = CostRow(table_, r0_ + i);
      edgeOverBefore_[i] = static_cast<std::uint16_t>(KeyIncrement(costs[1], costs[0]) - SkipKeysOf(table_).first);
      edgeOverAbove_[i] = static_cast<std::uint16_t>(KeyIncrement(costs[1], aboveCost) - SkipKeysOf(table_).second);
    }
  }

  // What a step reads besides the steps before, copied out of the strip
  // into the chunk's own variables so that its stores of codes, which may
  // alias anything, do not make the compiler read them again.
  struct StepInput {
    // Of the even columns, then the odd ones, each at waveBase / 2: step
    // 2s + p reads those of parity p from s lanes back.
    const std::int16_t* lengths[2];
    const std::int16_t* spans[2];
    WaveRow rowIn;
    WaveRow rowOut;
    WaveAddend<W> match;
    WaveAddend<W> mergeFirst;
    WaveAddend<W> mergeSecond;
    Keys secondLength;
    Keys secondSpan;
    Keys secondLengthLessCap;
    Keys secondSpanLessCap;
    Keys edgeOverBefore;
    Keys edgeOverAbove;
  };

  // The increments of the steps before, each a cell's over the cell before
  // it (overBefore) or over the cell above it (overAbove): the last step's
  // overAbove, and both kinds of the last three steps shifted down one lane,
  // that is, the row above's at the column before the one a lane's cell of
  // the coming step lies in (Earlier), at that column, and at the one after
  // it (Next).
  struct StepState {
    Keys overAbove;
    Keys aboveOverBeforeEarlier;
    Keys aboveOverBefore;
    Keys aboveOverBeforeNext;
    Keys aboveOverAboveEarlier;
    Keys aboveOverAbove;
    Keys aboveOverAboveNext;
  };

  // Step t = 2s + Parity: the cells (t - 2i, r0 + i). Gives their codes.
  template <bool Edges, int Parity>
  [[gnu::always_inline]] static Keys Step(const StepInput& in, StepState& state, std::int32_t s) noexcept {
    const std::int32_t t = 2 * s + Parity;
    const Keys firstLength = LoadWave<W>(in.lengths[Parity] - s);
    const Keys firstSpan = LoadWave<W>(in.spans[Parity] - s);
    // Every candidate relative to the match's source, (c - 1, r - 1).
    const Keys match = in.match(firstLength, in.secondLength, in.secondLengthLessCap);
    const Keys mergeFirst =
        in.mergeFirst(firstSpan, in.secondLength, in.secondLengthLessCap) - state.aboveOverBeforeEarlier;
    const Keys mergeSecond =
        in.mergeSecond(firstLength, in.secondSpan, in.secondSpanLessCap) - state.aboveOverAboveEarlier;
    // The skips' candidates are the increments; the first skip's, of the
    // last step, joins last.
    Keys others = WaveMin<W>(WaveMin<W>(match, mergeFirst), WaveMin<W>(mergeSecond, state.aboveOverBefore));
    KeepGrouped<W>(others);
    const Keys key = WaveMin<W>(others, state.overAbove);
    const Keys overMatch = key & static_cast<std::uint16_t>(~7U);
    Keys overAbove = overMatch - state.aboveOverBefore;
    Keys overBefore = overMatch - state.overAbove;
    if constexpr (Edges) {
      const Keys lanes = WaveLaneIndices<W>(std::make_integer_sequence<int, W>{});
      const auto atColumn1 = lanes + lanes == static_cast<std::uint16_t>(t - 1);
      overAbove = atColumn1 ? in.edgeOverAbove : overAbove;
      overBefore = atColumn1 ? in.edgeOverBefore : overBefore;
    }
    // The row above's increments at column t + 2, where the first lane is
    // two steps on, each in the high half of every 32 bits.
    const Keys beforeFromAbove = InHighHalves(in.rowIn.overBefore - (t + 2));
    const Keys aboveFromAbove = InHighHalves(in.rowIn.overAbove - (t + 2));
    state.aboveOverBeforeEarlier = state.aboveOverBefore;
    state.aboveOverBefore = state.aboveOverBeforeNext;
    state.aboveOverBeforeNext = ShiftInOne<W>(overBefore, beforeFromAbove, std::make_integer_sequence<int, W>{});
    state.aboveOverAboveEarlier = state.aboveOverAbove;
    state.aboveOverAbove = state.aboveOverAboveNext;
    state.aboveOverAboveNext = ShiftInOne<W>(overAbove, aboveFromAbove, std::make_integer_sequence<int, W>{});
    state.overAbove = overAbove;
    // Each lane's at its own cell's column, lane W - 1's, which the next
    // strip reads, at t - 2(W - 1): two plain stores, where picking that
    // lane out takes instructions on the steps' busy ports.
    std::memcpy(in.rowOut.overBefore + (W - 1 - t), &overBefore, sizeof overBefore);
    std::memcpy(in.rowOut.overAbove + (W - 1 - t), &overAbove, sizeof overAbove);
    return CodesOfRanks<W>(key & static_cast<std::uint16_t>(7));
  }

  // The word at `word` in the high half of every 32 bits: the one lane
  // ShiftInOne takes.
  [[gnu::always_inline]] static Keys InHighHalves(const std::uint16_t* word) noexcept {
    using Pairs [[gnu::vector_size(sizeof(Keys))]] = std::uint32_t;
    std::uint32_t pair = 0;
    std::memcpy(&pair, word - 1, sizeof pair);
    return std::bit_cast<Keys>(Pairs{} + pair);
  }

  StepInput InputOfSteps() const noexcept {
    const std::int32_t half = table_.waveBase / 2;
    return {{table_.waveFirstLength + half, table_.waveFirstLength + table_.waveFirstStride + half},
            {table_.waveFirstSpan + half, table_.waveFirstSpan + table_.waveFirstStride + half},
            rowIn_,
            rowOut_,
            match_,
            mergeFirst_,
            mergeSecond_,
            secondLength_,
            secondSpan_,
            secondLength_ - static_cast<std::uint16_t>(table_.narrowCap),
            secondSpan_ - static_cast<std::uint16_t>(table_.narrowCap),
            edgeOverBefore_,
            edgeOverAbove_};
  }

  // Chunk k: pairs of steps 2s and 2s + 1 for s from 32k - 1, whose codes
  // make lane i's byte s - i of its row; then the chunk before's bytes
  // written to the grid.
  template <bool Edges>
  void RunChunk(std::int32_t k) noexcept {
    const StepInput in = InputOfSteps();
    StepState state = state_;
    PrefetchChunk(k + 2);
    std::uint8_t* stage = StageOf(k);
    for (std::int32_t j = 0; j < WaveChunk; ++j) {
      const std::int32_t s = WaveChunk * k + j - 1;
      const Keys evenCodes = Step<Edges, 0>(in, state, s);
      const Keys oddCodes = Step<Edges, 1>(in, state, s);
      const Keys pairs = evenCodes | (oddCodes << 4);
#if defined(__AVX2__) && !defined(__AVX512BW__)
      if constexpr (W == 16) {
        // Every code pair is below 128, so saturation packs it unchanged.
        const __m256i bytes = std::bit_cast<__m256i>(pairs);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(bytes, bytes), 0x08);
        _mm_store_si128(reinterpret_cast<__m128i*>(stage + StageOffset(j, 0)), _mm256_castsi256_si128(packed));
      } else {
        StorePairs(stage, j, pairs);
      }
#else
      StorePairs(stage, j, pairs);
#endif
    }
    state_ = state;
    // The chunk before's codes, whose stores have long reached the cache,
    // where this chunk's would still be on their way.
    if (k >= 1) WriteChunk(k - 1);
  }

  static void StorePairs(std::uint8_t* stage, std::int32_t j, Keys bytes) noexcept {
    const auto packed = __builtin_convertvector(bytes, WaveCodeBytes<W>);
    for (std::int32_t half = 0; half < W / 16; ++half) {
      std::memcpy(stage + StageOffset(j, half), reinterpret_cast<const std::uint8_t*>(&packed) + 16 * half, 16);
    }
  }

  // Where lane i's byte of slot j waits: the bytes of slots j and j + 16
  // sit side by side, each in 16-lane halves, so that one in-lane 16 x 16
  // transpose of every 128 bits turns the slots into rows.
  static constexpr std::size_t StageOffset(std::int32_t j, std::int32_t half) noexcept {
    return static_cast<std::size_t>((j % 16) * 2 * W + (j / 16) * 16 + half * 32);
  }

  // Lane i's byte of slot j of chunk k is byte 32k - 1 + j - i of its row;
  // only the bytes of columns 2 on, within the row, are the strip's to
  // write.
  void WriteChunk(std::int32_t k) noexcept {
    const auto rowBytes = static_cast<std::int32_t>(table_.moveRowBytes);
    // In every chunk but the first and the last ones, every row's bytes lie
    // within its columns 2 on.
    [[maybe_unused]] const bool whole = WaveChunk * k - W >= 1 && WaveChunk * k - 1 + WaveChunk <= rowBytes;
#if defined(__AVX512BW__)
    if constexpr (W == 32) {
      if (whole) return WriteWholeChunk512(k);
    }
#endif
#if defined(__AVX2__)
    if constexpr (W == 16) {
      if (whole) return WriteWholeChunk256(k);
    }
#endif
    for (int i = 0; i < W; ++i) {
      std::uint8_t* row = RowOfLane(i);
      const std::int32_t first = WaveChunk * k - 1 - i;
      for (std::int32_t j = 0; j < WaveChunk; ++j) {
        const std::int32_t b = first + j;
        if (b >= 1 && b < rowBytes) row[b] = StageOf(k)[StageOffset(j, i / 16) + static_cast<std::size_t>(i % 16)];
      }
    }
  }

  // The grid's lines a later chunk writes: 32 rows at once are more
  // streams than the processor's own prefetching follows.
  void PrefetchChunk(std::int32_t k) const noexcept {
    if (WaveChunk * k + WaveChunk >= static_cast<std::int32_t>(table_.moveRowBytes)) return;
    for (int i = 0; i < W; ++i) {
      const std::uint8_t* at = ChunkInRow(k, i);
#if defined(__SSE__)
      // Spelt out, as the compiler drops prefetches from loops it
      // vectorises.
      asm volatile("prefetcht0 %0" : : "m"(*at));
      asm volatile("prefetcht0 %0" : : "m"(at[WaveChunk - 1]));
#else
      static_cast<void>(at);
#endif
    }
  }

  std::uint8_t* RowOfLane(int i) const noexcept {
    return MoveRow(table_, r0_ + i);
  }

  // Lane i's 32 bytes of chunk k >= 1, from byte 32k - 1 - i of its row.
  std::uint8_t* ChunkInRow(std::int32_t k, int i) const noexcept {
    return laneChunk1_[i] + WaveChunk * (k - 1);
  }

#if defined(__AVX512BW__)
  // Four rounds of interleaving registers m and m + 8 transpose each 128
  // bits of the 16 registers as a 16 x 16 matrix of bytes (each round
  // rotates the four bits of register and the four of byte by one). The
  // register of lane i then holds row i's 32 bytes and row 16 + i's.
  void WriteWholeChunk512(std::int32_t k) noexcept {
    __m512i lanes[16];
    for (int m = 0; m < 16; ++m) lanes[m] = _mm512_load_si512(StageOf(k) + 64 * m);
    for (int round = 0; round < 4; ++round) {
      __m512i next[16];
      for (int m = 0; m < 8; ++m) {
        next[2 * m] = _mm512_unpacklo_epi8(lanes[m], lanes[m + 8]);
        next[2 * m + 1] = _mm512_unpackhi_epi8(lanes[m], lanes[m + 8]);
      }
      for (int m = 0; m < 16; ++m) lanes[m] = next[m];
    }
    for (int i = 0; i < 16; ++i) {
      // Copied out by halves, which the compiler stores straight from the
      // register.
      std::memcpy(ChunkInRow(k, i), &lanes[i], WaveChunk);
      std::memcpy(ChunkInRow(k, 16 + i), reinterpret_cast<const std::uint8_t*>(&lanes[i]) + WaveChunk, WaveChunk);
    }
  }
#endif

#if defined(__AVX2__)
  // As WriteWholeChunk512, in 256 bits: the register of lane i then holds
  // row i's 32 bytes.
  void WriteWholeChunk256(std::int32_t k) noexcept {
    __m256i lanes[16];
    for (int m = 0; m < 16; ++m) lanes[m] = _mm256_load_si256(reinterpret_cast<const __m256i*>(StageOf(k) + 32 * m));
    for (int round = 0; round < 4; ++round) {
      __m256i next[16];
      for (int m = 0; m < 8; ++m) {
        next[2 * m] = _mm256_unpacklo_epi8(lanes[m], lanes[m + 8]);
        next[2 * m + 1] = _mm256_unpackhi_epi8(lanes[m], lanes[m + 8]);
      }
      for (int m = 0; m < 16; ++m) lanes[m] = next[m];
    }
    for (int i = 0; i < 16; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(ChunkInRow(k, i)), lanes[i]);
  }
#endif

  // An odd number of columns leaves the last byte's high half to a column
  // past the end: keep it clear, as the readable fill leaves it.
  void ClearPastLastColumn() noexcept {
    if ((table_.cols & 1) == 0) return;
    for (int i = 0; i < W; ++i) {
      RowOfLane(i)[table_.moveRowBytes - 1] &= 0x0F;
    }
  }

  const KernelTable& table_;
  std::int32_t r0_;
  WaveRow rowIn_;
  WaveRow rowOut_;
  WaveAddend<W> match_;
  WaveAddend<W> mergeFirst_;
  WaveAddend<W> mergeSecond_;
  Keys secondLength_{};
  Keys secondSpan_{};
  Keys edgeOverBefore_{};
  Keys edgeOverAbove_{};
  StepState state_{};
  // Where each lane's bytes of chunk 1 start, worked out once.
  std::uint8_t* laneChunk1_[static_cast<std::size_t>(W)]{};
  static constexpr std::size_t StageBytes = static_cast<std::size_t>(WaveChunk * W);
  std::uint8_t* StageOf(std::int32_t k) noexcept { return stage_ + StageBytes * static_cast<std::size_t>(k & 1); }
  // Two chunks' codes, each chunk's written while the one before's go out.
  alignas(64) std::uint8_t stage_[2 * StageBytes]{};
};

// Rows [begin, end) of the fill: rows 0 and 1 by the exact rule, then
// strips of W rows along anti-diagonals, and the rows left over, fewer than
// W, by the row fill in 16-bit keys. `begin` is 0 or the first row of a
// strip, 2 + jW, with the state the fill carries from strip to strip as the
// fill of the rows before left it (see FillWaveRows in kernels.h); `end` is
// the first row of a strip or the table's last row plus one, when this
// gives the final cell's cost.
template <int W>
Cost FillRowsInWaveStrips(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept {
  std::int32_t r = begin;
  if (r == 0) {
    FillCellsByRule(table, 0, table.cols);
    FillCellsByRule(table, 1, table.cols);
    LayOutFirstRow(table, WaveRowOf(table, 0));
    r = 2;
  }
  // The strips take turns at the two rows of increments, the first reading
  // row 0.
  int in = ((r - 2) / W) % 2;
  for (; r + W <= table.rows && r < end; r += W) {
    WaveStrip<W>(table, r, WaveRowOf(table, in), WaveRowOf(table, 1 - in)).Fill();
    in = 1 - in;
  }
  if (end < table.rows) return 0;
  LayOutRowsFromIncrements(table, WaveRowOf(table, in), r - 1);
  for (; r < table.rows; ++r) {
    FillCellsByRule(table, r, 2);
    FillRowInNarrowLanes<W>(table, r);
  }
  return CostRow(table, table.rows - 1)[table.cols - 1];
}

// The whole fill.
template <int W>
Cost FillInWaveStrips(const KernelTable& table) noexcept {
  return FillRowsInWaveStrips<W>(table, 0, table.rows);
}

}  // namespace
}  // namespace cutweave
