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

double ShiftSeconds(const AlignedPair& pair, const MapClips& clips) {
  return clips.second.Seconds(pair.second.start) - clips.first.Seconds(pair.first.start);
}

std::vector<ShiftRun> ShiftRuns(std::span<const AlignmentRow> rows, const MapClips& clips) {
  std::vector<ShiftRun> runs;
  bool open = false;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto shift = Shift(rows[index].pair);
    if (!shift) {
      open = false;
      continue;
    }
    if (open && runs.back().shift == *shift) {
      runs.back().lastRow = index;
      continue;
    }
    runs.push_back({index, index, *shift, ShiftSeconds(rows[index].pair, clips)});
    open = true;
  }
  return runs;
}

}  // namespace cutweave
