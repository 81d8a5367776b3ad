// Lays out a table for the kernels and runs one, or the exact fill where the bounds fail.
#include "align/fill/run_kernel.h"

#include <algorithm>

#include "align/fill/bounds.h"
#include "align/fill/exact.h"

namespace cutweave {
namespace {

// Lengths and spans of one list as 32-bit values, with zero-length padding
// past the end; the bounds have proven they fit.
void LayOut(std::span<const Scene> scenes, std::size_t padding, std::vector<std::int32_t>& length,
            std::vector<std::int32_t>& span) {
  length.assign(scenes.size() + padding, 0);
  span.assign(scenes.size() + padding, 0);
  for (std::size_t k = 1; k < scenes.size(); ++k) {
    length[k] = static_cast<std::int32_t>(SceneLength(scenes[k]));
    if (k >= 2) span[k] = static_cast<std::int32_t>(SpanLength(scenes[k - 1], scenes[k]));
  }
}

}  // namespace

std::optional<KernelInput> KernelInput::Prepare(std::span<const Scene> first, std::span<const Scene> second,
                                                std::int32_t skipcost, std::int32_t mergecost) {
  const std::optional<std::int32_t> differenceCap = LaneDifferenceCap(first, second, skipcost, mergecost);
  if (!differenceCap) return std::nullopt;
  KernelInput input;
  LayOut(first, LanePadding, input.firstLength_, input.firstSpan_);
  LayOut(second, 0, input.secondLength_, input.secondSpan_);
  input.costRows_.assign(3 * input.firstLength_.size(), 0);
  input.cols_ = static_cast<std::int32_t>(first.size());
  input.rows_ = static_cast<std::int32_t>(second.size());
  input.skipcost_ = skipcost;
  input.mergecost_ = mergecost;
  input.differenceCap_ = *differenceCap;
  // The SSE2 kernel may fill in 16-bit keys where the lane kernels may
  // not (see sse2_key_row.h): the rows cost 6 bytes a column.
  input.narrowRows_.assign(3 * input.firstLength_.size(), 0);
  if (const std::optional<std::int16_t> narrowCap = NarrowLaneDifferenceCap(first, second, skipcost, mergecost)) {
    input.narrowCap_ = *narrowCap;
    // The bounds have proven every length and span within 16 bits.
    for (const std::int32_t length : input.firstLength_) {
      input.narrowFirstLength_.push_back(static_cast<std::int16_t>(length));
    }
    for (const std::int32_t span : input.firstSpan_) input.narrowFirstSpan_.push_back(static_cast<std::int16_t>(span));
    input.LayOutWave();
  }
  return input;
}

void KernelInput::LayOutWave() {
  // Every step of the widest strip reads its lanes' columns within reach
  // of the base; a strip starts two steps before its first column.
  waveBase_ = 2 * WaveChunk * WaveChunksFor(cols_, WaveLanes);
  waveFirstStride_ = static_cast<std::size_t>(waveBase_ / 2) + WaveLanes + 8;
  waveFirstLength_.assign(2 * waveFirstStride_, 0);
  waveFirstSpan_.assign(2 * waveFirstStride_, 0);
  for (std::int32_t c = 0; c < cols_; ++c) {
    const std::size_t at =
        static_cast<std::size_t>(c % 2) * waveFirstStride_ + static_cast<std::size_t>(waveBase_ / 2 - c / 2);
    waveFirstLength_[at] = narrowFirstLength_[static_cast<std::size_t>(c)];
    waveFirstSpan_[at] = narrowFirstSpan_[static_cast<std::size_t>(c)];
  }
  waveRows_.assign(4 * WaveRowLength(), 0);
}

KernelTable KernelInput::TableFor(MoveGrid& moves) noexcept {
  return {firstLength_.data(),     firstSpan_.data(),      secondLength_.data(),    secondSpan_.data(),
          costRows_.data(),        firstLength_.size(),    cols_,                   rows_,
          skipcost_,               mergecost_,             differenceCap_,          moves.RowBytes(0),
          moves.RowStride(),       moves.RowCodeBytes(),   0,                       narrowCap_,
          narrowFirstLength_.data(), narrowFirstSpan_.data(), narrowRows_.data(),   waveFirstLength_.data(),
          waveFirstSpan_.data(),   waveFirstStride_,       waveBase_,               waveRows_.data(),
          WaveRowLength()};
}

Cost RunKernel(KernelFunction kernel, std::span<const Scene> first, std::span<const Scene> second,
               std::int32_t skipcost, std::int32_t mergecost, MoveGrid& moves) {
  std::optional<KernelInput> input = KernelInput::Prepare(first, second, skipcost, mergecost);
  if (!input) return FillExact(first, second, skipcost, mergecost, moves);
  const Cost cost = kernel(input->TableFor(moves));
  // A row's final block may have run into its padding, and the last row's
  // into the slack; leave them clear, as the readable fill does.
  if (moves.RowStride() > moves.RowCodeBytes()) {
    for (std::size_t r = 0; r < second.size(); ++r) {
      std::uint8_t* row = moves.RowBytes(static_cast<std::int32_t>(r));
      std::fill(row + moves.RowCodeBytes(), row + moves.RowStride(), std::uint8_t{0});
    }
  }
  std::uint8_t* slack = moves.RowBytes(0) + moves.RowStride() * second.size();
  std::fill(slack, moves.RowBytes(0) + moves.ByteSize(), std::uint8_t{0});
  return cost;
}

}  // namespace cutweave
