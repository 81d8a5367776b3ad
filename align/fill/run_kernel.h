// Runs a kernel on a table it is proven to fill exactly, or the exact fill on one it is not.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "align/cost.h"
#include "align/fill/kernels.h"
#include "align/move_grid.h"
#include "align/scene.h"

namespace cutweave {

// The two lists' lengths and spans as 32-bit values, with zero-length
// padding past the last column, and three zeroed cost rows: what a kernel
// reads and writes besides the move grid.
class KernelInput {
 public:
  // None when the bounds do not prove 32-bit values exact for these lists
  // and costs; the 16-bit arrays are laid out too where the bounds prove
  // 16-bit keys exact.
  static std::optional<KernelInput> Prepare(std::span<const Scene> first, std::span<const Scene> second,
                                            std::int32_t skipcost, std::int32_t mergecost);

  // The kernels' view of this input, writing into `moves`, a grid of the
  // lists' size. Valid while both live.
  KernelTable TableFor(MoveGrid& moves) noexcept;

 private:
  KernelInput() = default;

  // The reversed 16-bit lengths and the rows of increments of the
  // anti-diagonal fill (see KernelTable).
  void LayOutWave();
  // A strip's steps store their lanes' increments from its last column
  // (within waveBase) to 2 WaveLanes columns left of the table.
  std::size_t WaveRowLength() const noexcept { return static_cast<std::size_t>(waveBase_) + 2 * WaveLanes + 4; }

  std::vector<std::int32_t> firstLength_;
  std::vector<std::int32_t> firstSpan_;
  std::vector<std::int32_t> secondLength_;
  std::vector<std::int32_t> secondSpan_;
  std::vector<std::int32_t> costRows_;
  std::vector<std::int16_t> narrowFirstLength_;
  std::vector<std::int16_t> narrowFirstSpan_;
  std::vector<std::int16_t> narrowRows_;
  std::vector<std::int16_t> waveFirstLength_;
  std::vector<std::int16_t> waveFirstSpan_;
  std::vector<std::uint16_t> waveRows_;
  std::size_t waveFirstStride_ = 0;
  std::int32_t waveBase_ = 0;
  std::int32_t cols_ = 0;
  std::int32_t rows_ = 0;
  std::int32_t skipcost_ = 0;
  std::int32_t mergecost_ = 0;
  std::int32_t differenceCap_ = 0;
  std::int16_t narrowCap_ = 0;
};

// FastFill's contract, carried out by `kernel` when the bounds prove 32-bit
// values exact and by FillExact otherwise.
Cost RunKernel(KernelFunction kernel, std::span<const Scene> first, std::span<const Scene> second,
               std::int32_t skipcost, std::int32_t mergecost, MoveGrid& moves);

}  // namespace cutweave
