// The fast fill of an alignment table: every cell's move code, by the best kernel the CPU offers.
#pragma once

#include <cstdint>
#include <span>

#include "align/cost.h"
#include "align/fill/fill_kernel.h"
#include "align/move_grid.h"
#include "align/scene.h"

namespace cutweave {

// Writes into `moves` (cols = first.size() by rows = second.size(), both
// lists with their placeholders, both at least 1, their product checked by
// the caller) the code of every cell exactly as the readable fill does, and
// gives the final cell's cost. Auto runs the best kernel the CPU supports.
// Generic (the table's own fill) and an empty list raise
// std::invalid_argument; a kernel the CPU lacks raises std::runtime_error.
Cost FastFill(std::span<const Scene> first, std::span<const Scene> second, std::int32_t skipcost,
              std::int32_t mergecost, FillKernel kernel, MoveGrid& moves);

// Whether FastFill can run `kernel` on this CPU.
bool FastFillSupports(FillKernel kernel) noexcept;

// The kernel Auto stands for on this CPU.
FillKernel BestFastFillKernel() noexcept;

}  // namespace cutweave
