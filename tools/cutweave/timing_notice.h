// The line that tells, on every run, what the scenes were weighed by and where each clip's times came from.
#pragma once

#include <optional>
#include <string>

#include "host/plugin_interface.h"
#include "tools/cutweave/alignment_times.h"
#include "tools/cutweave/cutweave_call.h"

namespace cutweave {

// By time: "aligned by duration: the first clip timed by its frame rate
// 24000/1001, the second by the timestamp file "t.txt""; by frames: "aligned
// by frame counts; times from the first clip's frame rate 25/1 and the
// second's frame timestamps", with a hint at --align-by time when the two
// rates differ by more than a speed-up (3 to 5 %, which keeps the frames).
std::string TimingNotice(const std::optional<TimedClips>& timed, const VideoInfo& first, const VideoInfo& second,
                         const TimestampSecondsOfClips& timestamps);

}  // namespace cutweave
