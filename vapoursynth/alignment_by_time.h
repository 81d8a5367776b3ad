// Alignment by duration for the filter: each clip's frame times, and the rows aligned by them in each clip's own frames.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <VapourSynth4.h>

#include "cutweave/frame_timing.h"
#include "cutweave/alignment.h"
#include "cutweave/scene.h"

namespace cutweave::vapoursynth {

// A clip's frame times, and how its timing errors name it: its timestamp
// file, or the clip itself.
struct TimedClip {
  FrameTiming timing;
  std::string source;
};

// The frame times of the `side` ("first" or "second") clip: its timestamp
// file when the call names one, else the constant rate of its video
// information. Throws FilterError for a clip of variable rate without a
// timestamp file, and for a file that cannot be read or used.
TimedClip TimingOf(const VSVideoInfo& info, const std::optional<std::string>& timestampFile, const char* side);

// The rows of cutweave::AlignByTime over the two clips' times, as the
// AviSynth plug-in aligns them by time: kinds and costs in units of the
// first clip's frames, pairs in each clip's own frames. Throws FilterError
// naming the file or clip whose frame times cannot place a scene bound
// (none, or none within 32-bit units).
std::vector<AlignmentRow> AlignByTime(std::span<const Scene> firstScenes, const TimedClip& first,
                                      std::span<const Scene> secondScenes, const TimedClip& second,
                                      AlignmentCosts costs);

}  // namespace cutweave::vapoursynth
