// The fast fill in eight 32-bit lanes, for CPUs with AVX2 (this file is built with -mavx2).
#include "align/fast_fill_lane_rows.h"
#include "align/fast_fill_lanes.h"

namespace cutweave {

Cost FillLanesAvx2(const LaneTable& table) noexcept { return FillInLanes<8>(table); }

}  // namespace cutweave
