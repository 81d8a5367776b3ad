// The alignment the map, the HTML report and the sheet show: the plug-in's own, read back from its report.
#include "tools/cutweave/views_alignment.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <utility>

#include "align/quoting.h"
#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

// The whole of a file as bytes, read in text mode as the report was written.
std::string FileText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || !text) throw CommandError("Cannot read the report \"" + file.string() + "\".");
  return std::move(text).str();
}

}  // namespace

Alignment AlignmentOfTheViews(const CutweaveOptions& options, const fs::path& report, const PClip& comparison,
                              const SceneList& firstList, const SceneList& secondList,
                              const std::optional<ListsInUnits>& inUnits) {
  const AlignmentCosts costs{options.skipcost.value_or(DefaultSkipCost), options.mergecost.value_or(DefaultMergeCost)};
  Alignment summary = AlignmentFromReport(FileText(report), std::span(firstList).subspan(1),
                                          std::span(secondList).subspan(1), costs, report.string());
  if (static_cast<std::int64_t>(summary.rows.size()) * FramesPerPair != comparison->GetVideoInfo().num_frames)
    throw CommandError("The report " + Quoted(report.string()) + " does not describe the comparison clip.");
  // By time, the rows cost what the plug-in's table counted: lengths in frames of the first clip.
  if (inUnits) RestateCostsInUnits(summary, *inUnits);
  return summary;
}

}  // namespace cutweave
