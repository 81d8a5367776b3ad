// The comparison clip as AviSynth+ serves it natively, and the Cutweave function that makes it.
#pragma once

#include "avisynthplus/avisynth_interface.h"

namespace cutweave::avisynthplus {

// The Cutweave function's creation callback. Checks both clips' formats,
// reads and aligns the scene lists, writes the report and returns the
// comparison clip; any failure is a script error starting with "Cutweave: ",
// and no report is written. `userData` holds the host's interface version.
AVSValue __cdecl CreateComparisonClip(AVSValue args, void* userData, IScriptEnvironment* env);

}  // namespace cutweave::avisynthplus
