// Frame numbers in seconds, by timestamps or rate, and the runs of matches that share one shift.
#include "tools/cutweave/map_timing.h"

#include <algorithm>

namespace cutweave {
namespace {

double InSeconds(const ExactSeconds& time) {
  return static_cast<double>(time.numerator) / static_cast<double>(time.denominator);
}

// Frame `frame` by timestamps; a frame they do not cover (a clip longer than
// its timestamp file) is reckoned from the nearest covered frame start.
double TimestampSeconds(const FrameTiming& timing, std::int64_t frame) {
  const std::int64_t covered = timing.CoveredBounds();
  const std::int64_t nearest = covered < 0 ? frame : std::clamp<std::int64_t>(frame, 0, covered - 1);
  const double start = InSeconds(timing.Start(nearest, "the clip"));
  return start + static_cast<double>(frame - nearest) * InSeconds(timing.NominalFrameDuration());
}

}  // namespace

double MapClip::Seconds(std::int64_t frame) const {
  if (timestamps) return TimestampSeconds(*timestamps, frame);
  if (fpsNumerator == 0) return 0;
  return static_cast<double>(frame) * fpsDenominator / fpsNumerator;
}

double MapClip::FrameSeconds() const {
  if (timestamps) return InSeconds(timestamps->NominalFrameDuration());
  if (fpsNumerator == 0) return 0;
  return static_cast<double>(fpsDenominator) / fpsNumerator;
}

double ShiftSeconds(const AlignedPair& pair, const MapClips& clips) {
  return clips.second.Seconds(pair.second.start) - clips.first.Seconds(pair.first.start);
}

std::vector<ShiftRun> ShiftRuns(std::span<const AlignmentRow> rows, const MapClips& clips,
                                MapAlignedBy alignedBy) {
  const bool byFrames = alignedBy == MapAlignedBy::Frames;
  // A rate gives one shift in seconds per shift in frames; timestamps or
  // durations do not.
  const bool bySeconds = !byFrames || clips.first.timestamps || clips.second.timestamps;
  const double slowerFrame = std::max(clips.first.FrameSeconds(), clips.second.FrameSeconds());
  // A whole frame of the slower clip apart is another offset, whatever the
  // rounding of the seconds; rows equal to the microsecond always share one.
  const auto withinTolerance = [&](double spread) { return spread < 0.5e-6 || spread < slowerFrame * (1 - 1e-6); };
  std::vector<ShiftRun> runs;
  double least = 0;
  double most = 0;
  bool open = false;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto shift = Shift(rows[index].pair);
    if (!shift) {
      open = false;
      continue;
    }
    const double shiftSeconds = ShiftSeconds(rows[index].pair, clips);
    if (open && (!byFrames || runs.back().shift == *shift) &&
        (!bySeconds || withinTolerance(std::max(most, shiftSeconds) - std::min(least, shiftSeconds)))) {
      runs.back().lastRow = index;
      least = std::min(least, shiftSeconds);
      most = std::max(most, shiftSeconds);
      if (bySeconds) runs.back().shiftSeconds = least + (most - least) / 2;
      continue;
    }
    runs.push_back({index, index, *shift, shiftSeconds});
    least = most = shiftSeconds;
    open = true;
  }
  return runs;
}

}  // namespace cutweave
