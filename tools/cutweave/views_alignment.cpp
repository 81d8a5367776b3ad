// The alignment the map, the HTML report and the sheet show: the plug-in's own, read back from its report.
#include "tools/cutweave/views_alignment.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <utility>

#include "support/quoting.h"
#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "tools/cutweave/command_error.h"
#include "tools/cutweave/report_reading.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

// Gives every row of an alignment read in the lists' own frames the cost
// and d of its scenes in `inUnits` (by the rows' scene indices), and the
// total their sum: what the table that aligned the lists in units counted.
void RestateCostsInUnits(Alignment& alignment, const ScenesInUnits& inUnits) {
  std::int64_t total = 0;
  for (AlignmentRow& row : alignment.rows) {
    if (row.firstScenes.count > 0 && row.secondScenes.count > 0) {
      const AlignedPair inUnitsPair = PairIn(row, inUnits.first, inUnits.second);
      const std::int64_t firstLength = SceneLength(inUnitsPair.first);
      const std::int64_t secondLength = SceneLength(inUnitsPair.second);
      // Lengths of 32-bit bounds differ by less than 2^33.
      row.d = firstLength - secondLength;
      row.cost = RowCost(row.kind, firstLength, secondLength, alignment.costs);
    }
    if (__builtin_add_overflow(total, row.cost, &total))
      total = row.cost < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  alignment.totalCost = total;
}

}  // namespace

Alignment AlignmentOfTheViews(const CutweaveOptions& options, const WrittenReportText& report, const PClip& comparison,
                              std::span<const Scene> firstList, std::span<const Scene> secondList,
                              const std::optional<ScenesInUnits>& inUnits) {
  const AlignmentCosts costs{options.skipcost.value_or(DefaultSkipCost), options.mergecost.value_or(DefaultMergeCost)};
  Alignment summary = AlignmentFromReport(report.text, firstList, secondList, costs, report.name);
  if (static_cast<std::int64_t>(summary.rows.size()) * FramesPerPair != comparison->GetVideoInfo().num_frames)
    throw CommandError("The report " + Quoted(report.name) + " does not describe the comparison clip.");
  // By time, the rows cost what the plug-in's table counted: lengths in frames of the first clip.
  if (inUnits) RestateCostsInUnits(summary, *inUnits);
  return summary;
}

}  // namespace cutweave
