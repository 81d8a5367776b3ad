// The cut decision: from every frame's scores to the scene starts, with the reason for each verdict.
#pragma once

#include "tools/video/scene_detection.h"

namespace cutweave::scenes {

// Fills `detection.verdicts`, `detection.cuts` and `detection.fieldBased`
// from `detection.frames` as `options` ask.
void DecideCuts(const DetectOptions& options, Detection& detection);

}  // namespace cutweave::scenes
