// Two versions of one film at different frame rates, generated: scene lists, rates, timestamp files, true rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cutweave/alignment.h"

namespace cutweave::testing {

// A clip's frame rate as VapourSynth states it; 0 / 0 for a variable one.
struct ClipRate {
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;
};

// Two versions of one film: their scene-list texts, their clips' rates and
// lengths, the text of a Matroska timestamp file for the second clip (empty
// for none), and the rows that pair every scene with its own counterpart,
// in each clip's own frames and costed in frames of the first clip (0 for
// a match, whose durations agree exactly; the skip cost for a cut scene).
struct TimedFilm {
  std::string firstList;
  std::string secondList;
  ClipRate firstRate;
  ClipRate secondRate;
  std::int32_t firstFrames = 0;
  std::int32_t secondFrames = 0;
  std::string secondTimestamps;
  std::vector<AlignmentRow> trueRows;
};

// A 24000/1001 fps film of `scenes` scenes of seeded random lengths (a
// multiple of 4 frames, no two neighbours alike) against its 3:2 pulldown at
// 30000/1001 fps, five frames for every four, with the film's scenes
// `removed` cut (indices, neither the first nor neighbours).
TimedFilm PulldownFilm(unsigned seed, int scenes, std::span<const int> removed);

// A 25 fps film of `scenes` scenes (each a multiple of 3 frames) against the
// same footage with every third frame dropped: a clip of variable rate,
// timed by a v2 timestamp file that also gives the end of its last frame.
TimedFilm DroppedFramesFilm(unsigned seed, int scenes);

// How many of the matches in `truth` `rows` has too.
int TrueMatchesIn(std::span<const AlignmentRow> rows, std::span<const AlignmentRow> truth);

}  // namespace cutweave::testing
