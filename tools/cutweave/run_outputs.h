// The run's outputs after the Cutweave call: the Y4M stream, the thumbnails, the map, the HTML report and the sheet.
#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "cutweave/alignment_by_time.h"
#include "cutweave/scene.h"
#include "host/script_environment.h"
#include "tools/cutweave/alignment_times.h"
#include "tools/cutweave/command_line.h"
#include "tools/cutweave/report_check.h"

namespace cutweave {

// Whether the run needs the lists' scenes rather than their totals alone: to
// align by time, and to check the report it reads back for the views or for
// decoding video files ahead (see WriteOutputs).
bool NeedsTheScenes(const CutweaveOptions& options);

// Every output made of served frames takes them in one pass, so that each
// frame is decoded once however many outputs need it: the Y4M stream, the
// thumbnails, the middle samples whose pictures the marks compare (when a
// clip is a video file) and the sheet's samples. The map, the page and the
// sheet are written once the marks are known. The lists are those read
// with their scenes, or empty when NeedsTheScenes is false.
void WriteOutputs(ScriptEnvironment& env, const CutweaveOptions& options, const WrittenReportText& report,
                  const PClip& first, const PClip& second, const PClip& comparison, std::span<const Scene> firstList,
                  std::span<const Scene> secondList, const std::optional<ScenesInUnits>& inUnits,
                  const TimestampSecondsOfClips& timestamps);

}  // namespace cutweave
