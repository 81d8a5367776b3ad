// The public alignment of two lists: one table filled and its best path handed out as rows.
#include "cutweave/alignment.h"

#include <limits>
#include <stdexcept>

#include "align/alignment_table.h"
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

}  // namespace

Alignment Align(std::span<const Scene> first, std::span<const Scene> second, AlignmentCosts costs) {
  const AlignmentTable table(WithPlaceholder(first), WithPlaceholder(second), costs.skipcost, costs.mergecost);
  return AlignmentOf(table.BestSteps(), table.BestCost(), costs);
}

Alignment AlignLengths(std::span<const std::int32_t> firstLengths, std::span<const std::int32_t> secondLengths,
                       AlignmentCosts costs) {
  return Align(EndToEnd(firstLengths), EndToEnd(secondLengths), costs);
}

}  // namespace cutweave
