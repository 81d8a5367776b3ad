// The best path of a table too large to keep every cell's code: the strips run twice, keeping their state every few strips.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "align/cost.h"
#include "align/fill/fill_kernel.h"
#include "align/fill/kernels.h"
#include "align/move.h"
#include "align/scene.h"

namespace cutweave {

// One step of a best path as the grid holds it: the move that fills cell
// (column, row).
struct PathCell {
  Move move;
  std::int32_t column;
  std::int32_t row;

  friend bool operator==(const PathCell&, const PathCell&) = default;
};

// A best path, latest step first, and its cost.
struct CheckpointedPath {
  std::vector<PathCell> latestFirst;
  Cost cost = 0;
};

// The best path of the table of `first` and `second` (both with their
// placeholders) and its cost, exactly as a whole table's fill and walk
// back give them, without a grid of every cell's code: a first fill keeps
// the strips' carried state at the start of every block of
// CheckpointStrips strips and only the codes of the block at hand, and the
// walk back fills each block again from its state, latest block first.
// The rows of one block and the blocks' states take a few MB where the
// whole grid takes rows x cols / 2 bytes, for a second fill's time. None
// where `kernel` (Auto: the best the CPU has) has no strips, or the bounds
// or the table's shape keep them out.
std::optional<CheckpointedPath> BestPathByCheckpoints(std::span<const Scene> first, std::span<const Scene> second,
                                                      std::int32_t skipcost, std::int32_t mergecost,
                                                      FillKernel kernel = FillKernel::Auto);

// Strips to a block: the blocks' states then take about 4 x cols x
// rows / (CheckpointStrips x lanes) bytes, and a block's codes
// CheckpointStrips x lanes x cols / 2.
inline constexpr std::int32_t CheckpointStrips = 8;

// The same with the strips of `fill`, in `lanes` lanes, whatever the CPU,
// in blocks of `stripsPerBlock` strips (at least 1).
std::optional<CheckpointedPath> BestPathByCheckpoints(std::span<const Scene> first, std::span<const Scene> second,
                                                      std::int32_t skipcost, std::int32_t mergecost,
                                                      WaveRowsFunction fill, std::int32_t lanes,
                                                      std::int32_t stripsPerBlock = CheckpointStrips);

}  // namespace cutweave
