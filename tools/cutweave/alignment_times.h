// The frame times a run aligns by and shows: both lists in frames of the first clip, and each clip's timestamps.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "cutweave/alignment_by_time.h"
#include "cutweave/frame_timing.h"
#include "cutweave/scene.h"
#include "host/plugin_interface.h"
#include "tools/cutweave/clip_timing.h"
#include "tools/cutweave/command_line.h"
#include "tools/cutweave/cutweave_call.h"

namespace cutweave {

// The frame times a clip's seconds come from in the map and the page, when
// they are timestamps rather than its rate.
struct TimestampSeconds {
  std::shared_ptr<const FrameTiming> times;  // empty: the seconds are the rate's
  std::string timestampFile;                 // the file given for them; empty: the video file's own
};

struct TimestampSecondsOfClips {
  TimestampSeconds first;
  TimestampSeconds second;
};

// Both lists in frames of the first clip, as the plug-in will align them,
// for the map and the HTML report; and each clip's timestamps, where the
// times are timestamps, for their seconds.
struct TimesForAlignment {
  ScenesInUnits inUnits;
  TimestampSecondsOfClips timestamps;
};

// The times of both clips as `timed` chose them, applied to the lists.
// Throws CommandError for times that cannot be used.
TimesForAlignment ReadTimesForAlignment(const CutweaveOptions& options, std::span<const Scene> firstList,
                                        const PClip& first, std::span<const Scene> secondList, const PClip& second,
                                        const TimedClips& timed);

// By frames, a variable-rate video file's own timestamps still give its seconds.
TimestampSeconds OwnTimestampSeconds(const PClip& clip);

}  // namespace cutweave
