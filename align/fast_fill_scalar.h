// The scalar kernel of the fast fill: exact 64-bit saturating arithmetic.
#pragma once

#include <cstdint>
#include <span>

#include "align/cost.h"
#include "align/move_grid.h"
#include "align/scene.h"

namespace cutweave {

// Fills `moves` for any input and gives the final cell's cost.
Cost FillScalar(std::span<const Scene> first, std::span<const Scene> second, std::int32_t skipcost,
                std::int32_t mergecost, MoveGrid& moves);

}  // namespace cutweave
