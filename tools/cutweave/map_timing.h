// The clips as the map names and times them, and the runs of matches that share one shift.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cutweave/frame_timing.h"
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

  // How long one frame lasts: by its rate, or the mean over its timestamps;
  // 0 for a clip without a rate.
  double FrameSeconds() const;
};

// Both clips of the alignment.
struct MapClips {
  MapClip first;
  MapClip second;
};

// What the rows' lengths were: frame counts, or durations (--align-by time).
// By durations the map says so, since times then carry across in seconds,
// not frames, for the tools that move subtitles and edits by it.
enum class MapAlignedBy { Frames, Time };

// A run of consecutive rows with both sides (matches and merges) that share
// one shift (second start - first start).
struct ShiftRun {
  std::size_t firstRow = 0;
  std::size_t lastRow = 0;
  // In frames, at the run's first row. A run kept by its shift in seconds
  // (by durations) may hold rows of other shifts in frames.
  std::int64_t shift = 0;
  // The second side's start time - the first side's: at the run's first row
  // for a run kept by frames alone, else midway between the run's extremes.
  double shiftSeconds = 0;
};

// The distinct offsets along the path, one run per stretch of consecutive
// two-sided rows with one shift; a one-sided row ends a run. By frames, the
// rows share one shift in frames; by durations, one shift in seconds; where
// a clip is timed by timestamps, both that apply. Rows share a shift in
// seconds while all of them lie less than half a frame of the slower clip
// from the run's `shiftSeconds`: each side's scene bounds fall on its own
// frames, so one offset's rows scatter by up to a frame of the faster clip.
std::vector<ShiftRun> ShiftRuns(std::span<const AlignmentRow> rows, const MapClips& clips,
                                MapAlignedBy alignedBy = MapAlignedBy::Frames);

// The second side's start time - the first side's, for a pair with both sides.
double ShiftSeconds(const AlignedPair& pair, const MapClips& clips);

}  // namespace cutweave
