// Frame numbers in seconds and the runs of matches that share one shift.
#include "tools/cutweave/map_timing.h"

namespace cutweave {

double MapClip::Seconds(std::int64_t frame) const {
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
