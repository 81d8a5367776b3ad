// The lane fills of both widths for the baseline instruction set, to check their logic on any CPU.
#include "align/fast_fill_lane_rows.h"
#include "align/fast_fill_lanes.h"

namespace cutweave {

Cost FillLanesPortable8(const LaneTable& table) noexcept { return FillInLanes<8>(table); }

Cost FillLanesPortable16(const LaneTable& table) noexcept { return FillInLanes<16>(table); }

}  // namespace cutweave
