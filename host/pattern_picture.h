// The visible picture of a test-pattern frame: the clip id and frame number in large digits.
#pragma once

#include "host/plugin_interface.h"

namespace cutweave {

// Paints "id:frameNumber" centred on a background whose colour depends on
// `id`, over every plane of the writable `frame` of vi's format. RGB frames
// are painted bottom-up, as they are stored, so the text reads upright.
void PaintPatternPicture(const PVideoFrame& frame, const VideoInfo& vi, int id, int frameNumber);

}  // namespace cutweave
