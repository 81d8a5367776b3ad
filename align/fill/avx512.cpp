// The lane kernel for CPUs with AVX-512 (this file is built with -mavx512f and its kin): 32 lanes of 16-bit keys, or 16 of 32 bits.
#include "align/fill/kernels.h"
#include "align/fill/lane_row.h"
#include "align/fill/narrow_row.h"
#include "align/fill/wave_strip.h"

namespace cutweave {

Cost FillAvx512(const KernelTable& table) noexcept {
  if (WaveFits<32>(table)) return FillInWaveStrips<32>(table);
  return table.narrowCap != 0 ? FillInNarrowLanes<32>(table) : FillInLanes<16>(table);
}

Cost FillWaveRowsAvx512(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept {
  return FillRowsInWaveStrips<32>(table, begin, end);
}

}  // namespace cutweave
