// Stamps the comparison clip's frame properties through AviSynth+'s calls.
#pragma once

#include "avisynthplus/avisynth_interface.h"
#include "cutweave/frame_properties.h"

namespace cutweave::avisynthplus {

// Sets the properties of cutweave/frame_properties.h on `frame`, whose
// properties must be writable. `interfaceVersion` is the host's, which
// decides how text is marked.
void SetShownFrameProperties(PVideoFrame& frame, const ShownFrame& shown, int interfaceVersion,
                             IScriptEnvironment* env);

}  // namespace cutweave::avisynthplus
