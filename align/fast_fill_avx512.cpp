// The fast fill in sixteen 32-bit lanes, for CPUs with AVX-512 (this file is built with -mavx512f and its kin).
#include "align/fast_fill_lane_rows.h"
#include "align/fast_fill_lanes.h"

namespace cutweave {

Cost FillLanesAvx512(const LaneTable& table) noexcept { return FillInLanes<16>(table); }

}  // namespace cutweave
