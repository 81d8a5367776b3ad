// The comparison clip as a VapourSynth filter: creation, frame requests and release.
#pragma once

#include <VapourSynth4.h>

namespace cutweave::vapoursynth {

// The filter's creation function, registered as Cutweave. Reads both scene
// lists, aligns them, writes the report and appends the comparison clip to
// `out`; any failure becomes the map's error, a sentence starting with the
// filter's name, and no clip.
void VS_CC CreateComparisonFilter(const VSMap* in, VSMap* out, void* userData, VSCore* core, const VSAPI* vsapi);

}  // namespace cutweave::vapoursynth
