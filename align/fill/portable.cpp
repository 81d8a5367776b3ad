// The lane fills of both widths for the baseline instruction set, to check their logic on any CPU.
#include "align/fill/kernels.h"
#include "align/fill/lane_row.h"

namespace cutweave {

Cost FillPortable8(const KernelTable& table) noexcept { return FillInLanes<8>(table); }

Cost FillPortable16(const KernelTable& table) noexcept { return FillInLanes<16>(table); }

}  // namespace cutweave
