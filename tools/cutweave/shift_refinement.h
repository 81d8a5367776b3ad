// Frame-exact shifts of matched rows, from per-frame signatures of their scenes' heads and tails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cutweave/alignment.h"
#include "host/plugin_interface.h"

namespace cutweave {

// What the pictures say of a matched row, in frames.
struct RowRefinement {
  // Second frame - first frame showing the same picture: the row's shift
  // corrected by the pictures.
  std::int64_t refinedShift = 0;
  // Frames of the scene's head and tail one version lacks: positive when the
  // second version lacks them, negative when the first does, 0 when both
  // versions have the scene's frames up to the cut.
  std::int64_t headTrim = 0;
  std::int64_t tailTrim = 0;
};

// One entry per row: for a match whose frames show pictures, the offset of
// the second clip's frames against the first's with the least difference
// between their signatures, searched from the shift minus the first scene's
// extra frames to the shift plus the second's, widened by `frames` on either
// side; compared are frames near the head and the tail of the scenes'
// common part, `frames` in from either end so that cuts a few frames off do
// not count. Each frame is decoded at most once. Nothing for other rows and
// for a match without a picture to compare.
std::vector<std::optional<RowRefinement>> RefineShifts(std::span<const AlignmentRow> rows, const PClip& first,
                                                       const PClip& second, IScriptEnvironment& env, int frames);

}  // namespace cutweave
