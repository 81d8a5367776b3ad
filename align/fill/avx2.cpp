// The fast fill in eight 32-bit lanes, for CPUs with AVX2 (this file is built with -mavx2).
#include "align/fill/kernels.h"
#include "align/fill/lane_row.h"

namespace cutweave {

Cost FillAvx2(const KernelTable& table) noexcept { return FillInLanes<8>(table); }

}  // namespace cutweave
