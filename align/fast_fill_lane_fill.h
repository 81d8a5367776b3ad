// Runs a lane kernel on a table it can fill exactly, or the exact fill on one it cannot.
#pragma once

#include <cstdint>
#include <span>

#include "align/cost.h"
#include "align/fast_fill_lanes.h"
#include "align/move_grid.h"
#include "align/scene.h"

namespace cutweave {

using LaneKernel = Cost (*)(const LaneTable&) noexcept;

// FastFill's contract, carried out by `kernel` when LaneDifferenceCap proves
// 32-bit lanes exact and by FillExact otherwise.
Cost FillThroughLanes(LaneKernel kernel, std::span<const Scene> first, std::span<const Scene> second,
                      std::int32_t skipcost, std::int32_t mergecost, MoveGrid& moves);

}  // namespace cutweave
