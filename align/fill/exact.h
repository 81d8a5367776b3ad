// The exact fill: every cell through the 64-bit saturating rule, right for any input.
#pragma once

#include <cstdint>
#include <span>

#include "align/cost.h"
#include "align/move_grid.h"
#include "align/scene.h"

namespace cutweave {

// Fills `moves` for any input and gives the final cell's cost.
Cost FillExact(std::span<const Scene> first, std::span<const Scene> second, std::int32_t skipcost,
               std::int32_t mergecost, MoveGrid& moves);

}  // namespace cutweave
