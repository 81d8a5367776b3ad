// The public alignment of two lists: one table filled and its best path handed out as rows.
#include "cutweave/alignment.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "align/alignment_table.h"
#include "align/checks.h"
#include "align/fill/checkpointed_path.h"
#include "align/move_grid.h"
#include "align/moves.h"
#include "align/path_rows.h"

namespace cutweave {
namespace {

// Scenes of these lengths, each starting where the one before ends.
std::vector<Scene> EndToEnd(std::span<const std::int32_t> lengths) {
  std::vector<Scene> scenes;
  scenes.reserve(lengths.size());
  std::int64_t start = 0;
  for (const std::int32_t length : lengths) {
    const std::int64_t end = start + length;
    if (end < std::numeric_limits<std::int32_t>::min() || end > std::numeric_limits<std::int32_t>::max())
      throw std::out_of_range("The scene lengths add up beyond the 32-bit range of frame numbers.");
    scenes.push_back(Scene{static_cast<std::int32_t>(start), static_cast<std::int32_t>(end)});
    start = end;
  }
  return scenes;
}

// The steps of a path given latest first.
PathStepList StepsOf(const CheckpointedPath& path, const SceneList& first, const SceneList& second,
                     AlignmentCosts costs) {
  CheckPairListGrowth(0, path.latestFirst.size());
  PathStepList steps;
  steps.reserve(path.latestFirst.size());
  const TableLists lists{first, second};
  for (auto step = path.latestFirst.rbegin(); step != path.latestFirst.rend(); ++step) {
    steps.push_back(MakePathStep(lists, costs, step->move, step->column, step->row));
  }
  return steps;
}

// Whether a table of these lists would keep its codes in pages of its own,
// where bringing them in and giving them back costs more than filling
// again; and within the cells a table takes, so that one that is not
// fails as the table fails.
bool WorthCheckpoints(const SceneList& first, const SceneList& second) {
  std::uint64_t cells = 0;
  if (__builtin_mul_overflow(std::uint64_t{first.size()}, std::uint64_t{second.size()}, &cells)) return false;
  return cells <= static_cast<std::uint64_t>(MaxCells) && cells / 2 >= MoveGrid::MappedFrom;
}

}  // namespace

Alignment Align(std::span<const Scene> first, std::span<const Scene> second, AlignmentCosts costs) {
  SceneList firstScenes = WithPlaceholder(first);
  SceneList secondScenes = WithPlaceholder(second);
  if (WorthCheckpoints(firstScenes, secondScenes)) {
    if (const std::optional<CheckpointedPath> path =
            BestPathByCheckpoints(firstScenes, secondScenes, costs.skipcost, costs.mergecost)) {
      return AlignmentOf(StepsOf(*path, firstScenes, secondScenes, costs), path->cost, costs);
    }
  }
  const AlignmentTable table(std::move(firstScenes), std::move(secondScenes), costs.skipcost, costs.mergecost);
  return AlignmentOf(table.BestSteps(), table.BestCost(), costs);
}

Alignment AlignLengths(std::span<const std::int32_t> firstLengths, std::span<const std::int32_t> secondLengths,
                       AlignmentCosts costs) {
  return Align(EndToEnd(firstLengths), EndToEnd(secondLengths), costs);
}

}  // namespace cutweave
