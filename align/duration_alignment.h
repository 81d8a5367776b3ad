// Alignment by duration: scene lists restated in one unit of time, and the best path given back in each clip's own frames.
#pragma once

#include <string>

#include "align/frame_timing.h"
#include "align/scene.h"
#include "cutweave/alignment.h"

namespace cutweave {

class AlignmentTable;

// The list with every scene bound restated as the time its frame starts,
// in `unit`s, each rounded once to the nearest (halves up). A bound and the
// same bound of the next scene get one value, so a merged span is the
// rounded start of one scene to the rounded end of the next, and two lists'
// durations differ from the exact ones by less than one unit at each end.
// The placeholder stays {0, 0}. Throws TimingError naming `source`.
SceneList InTimeUnits(const SceneList& list, const FrameTiming& timing, const ExactSeconds& unit,
                      const std::string& source);

// Both lists restated in one unit: one frame of the first clip, at its
// nominal frame duration, so that the costs weigh as they do in frames.
struct ListsInUnits {
  SceneList first;
  SceneList second;
};
ListsInUnits InFirstClipFrames(const SceneList& first, const FrameTiming& firstTiming, const std::string& firstSource,
                               const SceneList& second, const FrameTiming& secondTiming,
                               const std::string& secondSource);

// The best path of a table over two lists in time units, restated by scene
// index in the two lists' own frames: the same rows, the same moves and
// merges, each side the scene (or span of two scenes) of its own list.
// `first` and `second` must have the table's element counts.
AlignedPairList PathInOwnFrames(const AlignmentTable& table, const SceneList& first, const SceneList& second);

// Gives every row of an alignment read in the lists' own frames the cost and
// d of its scenes in `inUnits` (by the rows' scene indices), and the total
// their sum: what the table that aligned the lists in units counted.
void RestateCostsInUnits(Alignment& alignment, const ListsInUnits& inUnits);

}  // namespace cutweave
