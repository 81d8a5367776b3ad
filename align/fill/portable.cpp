// The lane kernels of every width for the baseline instruction set, to check their logic on any CPU.
#include "align/fill/kernels.h"
#include "align/fill/lane_row.h"
#include "align/fill/narrow_row.h"
#include "align/fill/wave_strip.h"

namespace cutweave {

Cost FillPortable8(const KernelTable& table) noexcept { return FillInLanes<8>(table); }

Cost FillPortable16(const KernelTable& table) noexcept { return FillInLanes<16>(table); }

Cost FillPortableNarrow16(const KernelTable& table) noexcept {
  return table.narrowCap != 0 ? FillInNarrowLanes<16>(table) : FillInLanes<8>(table);
}

Cost FillPortableNarrow32(const KernelTable& table) noexcept {
  return table.narrowCap != 0 ? FillInNarrowLanes<32>(table) : FillInLanes<16>(table);
}

}  // namespace cutweave

namespace cutweave {

Cost FillPortableWave16(const KernelTable& table) noexcept {
  return WaveFits<16>(table) ? FillInWaveStrips<16>(table) : FillPortableNarrow16(table);
}

Cost FillPortableWave32(const KernelTable& table) noexcept {
  return WaveFits<32>(table) ? FillInWaveStrips<32>(table) : FillPortableNarrow32(table);
}

Cost FillWaveRowsPortable16(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept {
  return FillRowsInWaveStrips<16>(table, begin, end);
}

Cost FillWaveRowsPortable32(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept {
  return FillRowsInWaveStrips<32>(table, begin, end);
}

}  // namespace cutweave
