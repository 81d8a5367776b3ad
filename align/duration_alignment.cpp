// Scene lists in units of time, and the costs of rows restated in them.
#include "align/duration_alignment.h"

#include <stdexcept>
#include <vector>

#include "align/checks.h"
#include "align/cost.h"
#include "align/move.h"

namespace cutweave {

// Each bound is converted on its own, from frame to start time to whole units, so rounding errors
// never add up along a list. InFirstClipFrames does this for both lists with one shared unit, and
// RestateCostsInUnits then overwrites the costs of an alignment from the result. Scaling keeps
// each scene's position, so a row's scene indices work unchanged in the scaled lists.
SceneList InTimeUnits(const SceneList& list, const FrameTiming& timing, const ExactSeconds& unit,
                      const std::string& source) {
  const auto units = [&](std::int32_t bound) { return InUnits(timing.Start(bound, source), unit, source); };
  SceneList scaled;
  scaled.reserve(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    scaled.push_back(k == 0 ? Scene{} : Scene{units(list[k].start), units(list[k].end)});
  }
  return scaled;
}

ListsInUnits InFirstClipFrames(const SceneList& first, const FrameTiming& firstTiming, const std::string& firstSource,
                               const SceneList& second, const FrameTiming& secondTiming,
                               const std::string& secondSource) {
  const ExactSeconds unit = firstTiming.NominalFrameDuration();
  return {InTimeUnits(first, firstTiming, unit, firstSource), InTimeUnits(second, secondTiming, unit, secondSource)};
}

void RestateCostsInUnits(Alignment& alignment, const ListsInUnits& inUnits) {
  // A side's length in units: its one scene, or the span of its two, placeholder skipped.
  const auto length = [](const SceneList& list, const SceneIndices& side) {
    // Element 0 is the placeholder, so a side holds elements start + 1 to start + count: start 3
    // with count 2 spans elements 4 to 5, and with count 1 both ends are element 4.
    const Scene& last = list[CheckedIndex(std::int64_t{side.start} + side.count, list.size())];
    const Scene& first = list[CheckedIndex(std::int64_t{side.start} + 1, list.size())];
    return SpanLength(first, last);
  };
  Cost total = 0;
  for (AlignmentRow& row : alignment.rows) {
    // A row with an empty side is a skip, whose cost depends on no length: it keeps its cost and
    // still enters the total.
    if (row.firstScenes.count > 0 && row.secondScenes.count > 0) {
      const Cost firstLength = length(inUnits.first, row.firstScenes);
      const Cost secondLength = length(inUnits.second, row.secondScenes);
      row.d = LengthDifference(firstLength, secondLength);
      // MergeCost takes the merged span first, hence the swapped lengths in the last case; d stays
      // first minus second for every kind.
      row.cost = row.kind == RowKind::Match ? MatchCost(firstLength, secondLength)
                 : row.kind == RowKind::MergeFirst
                     ? MergeCost(alignment.costs.mergecost, firstLength, secondLength)
                     : MergeCost(alignment.costs.mergecost, secondLength, firstLength);
    }
    total = SaturatingAdd(total, row.cost);
  }
  alignment.totalCost = total;
}

}  // namespace cutweave
