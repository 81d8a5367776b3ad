// Frame numbers in seconds, by timestamps or rate, and the runs of matches that share one shift.
#include "tools/cutweave/map_timing.h"

#include <algorithm>
#include <cmath>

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

double ShiftSeconds(const AlignedPair& pair, const MapClips& clips) {
  return clips.second.Seconds(pair.second.start) - clips.first.Seconds(pair.first.start);
}

std::vector<ShiftRun> ShiftRuns(std::span<const AlignmentRow> rows, const MapClips& clips) {
  // By timestamps one shift in frames may be many in seconds; a run keeps both.
  const bool timestamped = clips.first.timestamps || clips.second.timestamps;
  const auto microseconds = [](double seconds) { return std::llround(seconds * 1e6); };
  std::vector<ShiftRun> runs;
  bool open = false;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto shift = Shift(rows[index].pair);
    if (!shift) {
      open = false;
      continue;
    }
    const double shiftSeconds = ShiftSeconds(rows[index].pair, clips);
    if (open && runs.back().shift == *shift &&
        (!timestamped || microseconds(runs.back().shiftSeconds) == microseconds(shiftSeconds))) {
      runs.back().lastRow = index;
      continue;
    }
    runs.push_back({index, index, *shift, shiftSeconds});
    open = true;
  }
  return runs;
}

}  // namespace cutweave
