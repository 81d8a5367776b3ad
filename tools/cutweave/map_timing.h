// The clips as the map names and times them, and the runs of matches that share one shift.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "align/frame_timing.h"
#include "cutweave/alignment.h"

namespace cutweave {

// One clip as the map describes it: its names and what turns its frame
// numbers into seconds: its frame timestamps where it has them, else its rate.
struct MapClip {
  std::string name;       // the clip's source: a video file's path or the test pattern
  std::string sceneList;  // the scene-list file the clip was aligned by
  std::uint32_t fpsNumerator = 25;
  std::uint32_t fpsDenominator = 1;
  std::int32_t frames = 0;  // the clip's frame count
  // The clip's frame times when its seconds come from timestamps (a
  // timestamp file, or a variable-rate video file's own); empty: from the rate.
  std::shared_ptr<const FrameTiming> timestamps;
  std::string timestampFile;  // the timestamp file they come from; empty: the video file's own

  // When frame `frame` starts, in seconds from the clip's first frame; 0 for
  // a clip without a rate. Past the frames that timestamps cover, frames
  // last the clip's mean frame duration.
  double Seconds(std::int64_t frame) const;
};

// Both clips of the alignment.
struct MapClips {
  MapClip first;
  MapClip second;
};

// A run of consecutive rows with both sides (matches and merges) that share
// one shift (second start - first start).
struct ShiftRun {
  std::size_t firstRow = 0;
  std::size_t lastRow = 0;
  std::int64_t shift = 0;     // frames
  double shiftSeconds = 0;    // the second side's start time - the first side's, at the run's first row
};

// The distinct offsets along the path: one run per stretch of consecutive
// two-sided rows with the same shift (and, where a clip is timed by
// timestamps, the same shift in seconds, to the microsecond); a one-sided
// row ends a run.
std::vector<ShiftRun> ShiftRuns(std::span<const AlignmentRow> rows, const MapClips& clips);

// The second side's start time - the first side's, for a pair with both sides.
double ShiftSeconds(const AlignedPair& pair, const MapClips& clips);

}  // namespace cutweave
