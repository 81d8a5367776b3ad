// The alignment the map, the HTML report and the sheet show: the plug-in's own, read back from its report.
#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "cutweave/alignment.h"
#include "cutweave/alignment_by_time.h"
#include "cutweave/scene.h"
#include "host/plugin_interface.h"
#include "tools/cutweave/command_line.h"
#include "tools/cutweave/report_check.h"

namespace cutweave {

// The plug-in is the one aligner in the process, so the largest table is
// held once. The reading checks the report byte for byte against the scene
// lists and the costs the plug-in was given, and
// its rows against the comparison clip's frames. By time, the rows cost
// what the plug-in's table counted over `inUnits`. Throws CommandError.
Alignment AlignmentOfTheViews(const CutweaveOptions& options, const WrittenReportText& report,
                              const PClip& comparison, std::span<const Scene> firstList,
                              std::span<const Scene> secondList, const std::optional<ScenesInUnits>& inUnits);

}  // namespace cutweave
