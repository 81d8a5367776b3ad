// The rows a call aligns to: by scene length in frames, or by duration in each clip's own frames.
#pragma once

#include <vector>

#include "avisynthplus/avisynth_interface.h"
#include "avisynthplus/call_arguments.h"
#include "cutweave/alignment.h"

namespace cutweave::avisynthplus {

// Reads both scene lists (the second first, as the 2.5 module does, so a
// script with two bad files hears about the second) and aligns them as the
// 2.5 module aligns them; by time, each clip timed by its timestamp file or
// its rate, every row's pair in its clip's own frames. Throws CallError for
// a list that cannot be read and for timing that cannot place its bounds.
// With pictures, each scene's middle frame is requested through `env` and
// signed, the second clip's first, as the 2.5 module does.
std::vector<AlignmentRow> AlignedRows(const CallArguments& arguments, const VideoInfo& first,
                                      const VideoInfo& second, IScriptEnvironment* env);

}  // namespace cutweave::avisynthplus
