// The fast fill in sixteen 32-bit lanes, for CPUs with AVX-512 (this file is built with -mavx512f and its kin).
#include "align/fill/kernels.h"
#include "align/fill/lane_row.h"

namespace cutweave {

Cost FillAvx512(const KernelTable& table) noexcept { return FillInLanes<16>(table); }

}  // namespace cutweave
