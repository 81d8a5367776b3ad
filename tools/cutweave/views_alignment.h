// The alignment the map, the HTML report and the sheet show: the plug-in's own, read back from its report.
#pragma once

#include <filesystem>
#include <optional>

#include "align/duration_alignment.h"
#include "align/scene.h"
#include "cutweave/alignment.h"
#include "host/plugin_interface.h"
#include "tools/cutweave/command_line.h"

namespace cutweave {

// The plug-in is the one aligner in the process, so the largest table is
// held once. The reading checks the report byte for byte against the scene
// lists (with their placeholders) and the costs the plug-in was given, and
// its rows against the comparison clip's frames. By time, the rows cost
// what the plug-in's table counted over `inUnits`. Throws CommandError.
Alignment AlignmentOfTheViews(const CutweaveOptions& options, const std::filesystem::path& report,
                              const PClip& comparison, const SceneList& firstList, const SceneList& secondList,
                              const std::optional<ListsInUnits>& inUnits);

}  // namespace cutweave
