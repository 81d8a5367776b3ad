// The lane kernel for CPUs with AVX2 (this file is built with -mavx2): 16 lanes of 16-bit keys, or 8 of 32 bits.
#include "align/fill/kernels.h"
#include "align/fill/lane_row.h"
#include "align/fill/narrow_row.h"
#include "align/fill/wave_strip.h"

namespace cutweave {

Cost FillAvx2(const KernelTable& table) noexcept {
  if (WaveFits<16>(table)) return FillInWaveStrips<16>(table);
  return table.narrowCap != 0 ? FillInNarrowLanes<16>(table) : FillInLanes<8>(table);
}

Cost FillWaveRowsAvx2(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept {
  return FillRowsInWaveStrips<16>(table, begin, end);
}

}  // namespace cutweave
