// Alignment by duration: scene lists restated in one unit of time, aligned, and their rows stated in own frames.
#include "align/duration_alignment.h"

#include <utility>

#include "cutweave/alignment_by_time.h"

namespace cutweave {

std::vector<Scene> InTimeUnits(std::span<const Scene> scenes, const FrameTiming& timing, const ExactSeconds& unit,
                               const std::string& source) {
  const auto units = [&](std::int32_t bound) { return InUnits(timing.Start(bound, source), unit, source); };
  std::vector<Scene> scaled;
  scaled.reserve(scenes.size());
  for (const Scene& scene : scenes) scaled.push_back(Scene{units(scene.start), units(scene.end)});
  return scaled;
}

ScenesInUnits InFirstClipFrames(std::span<const Scene> first, const FrameTiming& firstTiming,
                                const std::string& firstSource, std::span<const Scene> second,
                                const FrameTiming& secondTiming, const std::string& secondSource) {
  const ExactSeconds unit = firstTiming.NominalFrameDuration();
  return {InTimeUnits(first, firstTiming, unit, firstSource), InTimeUnits(second, secondTiming, unit, secondSource)};
}

Alignment AlignByTime(std::span<const Scene> first, const FrameTiming& firstTiming, const std::string& firstSource,
                      std::span<const Scene> second, const FrameTiming& secondTiming,
                      const std::string& secondSource, AlignmentCosts costs) {
  const ScenesInUnits inUnits = InFirstClipFrames(first, firstTiming, firstSource, second, secondTiming, secondSource);
  Alignment alignment = Align(inUnits.first, inUnits.second, costs);
  for (AlignmentRow& row : alignment.rows) row.pair = PairIn(row, first, second);
  return alignment;
}

}  // namespace cutweave
