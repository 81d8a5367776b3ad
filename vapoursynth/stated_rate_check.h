// Whether a clip's stated frame rate is what its frames say they last.
#pragma once

#include <VapourSynth4.h>

namespace cutweave::vapoursynth {

// Frames read from each clip for the check: the first, the last and three
// spread evenly between them.
inline constexpr int RateCheckSamples = 5;

// Reads the _DurationNum and _DurationDen of RateCheckSamples frames spread
// over the `side` ("first" or "second") clip of constant rate `info` and
// throws FilterError, naming the timestamp argument to give, when one of them
// is not 1 / (fpsNum / fpsDen) seconds. Some source filters state the mean
// rate of a variable-rate file while each frame keeps its true duration;
// aligning such a clip by its stated rate would misplace every bound with no
// error. A frame without both properties tells nothing and is passed over;
// a frame that cannot be read is an error.
void CheckFrameDurationsMatchRate(VSNode* node, const VSVideoInfo& info, const char* side, const VSAPI* vsapi);

}  // namespace cutweave::vapoursynth
