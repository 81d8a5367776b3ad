// Scene bounds restated in units of time, for the alignment by duration.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cutweave/frame_timing.h"
#include "cutweave/scene.h"

namespace cutweave {

// The scenes with every bound restated as the time its frame starts, in
// `unit`s, each rounded once to the nearest (halves up). A bound and the same
// bound of the next scene get one value, so a merged span is the rounded
// start of one scene to the rounded end of the next, and two lists'
// durations differ from the exact ones by less than one unit at each end.
// Throws TimingError naming `source`.
std::vector<Scene> InTimeUnits(std::span<const Scene> scenes, const FrameTiming& timing, const ExactSeconds& unit,
                               const std::string& source);

}  // namespace cutweave
