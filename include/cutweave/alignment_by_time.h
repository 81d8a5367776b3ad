// Aligning two scene lists by duration: versions at other frame rates, rows in each clip's own frames.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cutweave/alignment.h"
#include "cutweave/frame_timing.h"
#include "cutweave/scene.h"

namespace cutweave {

// Two scene lists measured in one unit of time.
struct ScenesInUnits {
  std::vector<Scene> first;
  std::vector<Scene> second;
};

// Both lists measured in one unit, a frame of the first clip at its nominal
// frame duration, so that the costs weigh as they do in frames: every bound
// becomes the time its frame starts, rounded once to the nearest unit
// (halves up), so a bound shared by two neighbouring scenes keeps one value.
// Throws TimingError naming `firstSource` or `secondSource` for a bound the
// times cannot place within 32-bit units.
ScenesInUnits InFirstClipFrames(std::span<const Scene> first, const FrameTiming& firstTiming,
                                const std::string& firstSource, std::span<const Scene> second,
                                const FrameTiming& secondTiming, const std::string& secondSource);

// The cheapest alignment of the two lists by duration, exactly as the
// plug-in aligns them with bytime=true: Align over InFirstClipFrames, so the
// rows' kinds, d, costs and total are in those units, with each row's pair
// then stated in its clips' own frames (see PairIn). Throws what
// InFirstClipFrames and Align throw.
Alignment AlignByTime(std::span<const Scene> first, const FrameTiming& firstTiming, const std::string& firstSource,
                      std::span<const Scene> second, const FrameTiming& secondTiming,
                      const std::string& secondSource, AlignmentCosts costs = {});

}  // namespace cutweave
