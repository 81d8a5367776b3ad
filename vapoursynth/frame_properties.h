// Stamps the comparison clip's frame properties through VapourSynth's calls.
#pragma once

#include <VapourSynth4.h>

#include "cutweave/frame_properties.h"

namespace cutweave::vapoursynth {

// Sets the properties of cutweave/frame_properties.h on `properties`,
// replacing any of the same name that the source frame carried.
void SetShownFrameProperties(VSMap* properties, const ShownFrame& shown, const VSAPI* vsapi);

}  // namespace cutweave::vapoursynth
