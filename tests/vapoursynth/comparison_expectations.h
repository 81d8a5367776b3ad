// What each frame of a comparison clip should show, worked out from the library's own plan.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <VapourSynth4.h>

#include "cutweave/alignment.h"
#include "tests/support/random_scene_list.h"
#include "tests/vapoursynth/vapoursynth_core.h"

namespace cutweave::testing {

// One output frame as a script sees it: the source frame by its stamp (or
// a blank frame), and the frame's Cutweave properties.
struct ShownFrame {
  std::optional<SourceStamp> source;  // nothing for a blank frame
  bool blank = false;                 // every byte luma 0, chroma 128
  std::int64_t row = -1;
  std::string kind;
  std::string side;
  std::int64_t cost = 0;
  std::optional<std::int64_t> frame;
  std::optional<std::int64_t> shift;
  friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
};

std::ostream& operator<<(std::ostream& out, const ShownFrame& shown);

// The frames of the comparison clip of two scene-list files under the given
// costs, for source clips 1 and 2 of the given lengths: the library's frame
// plan and rows, with a frame number outside a source clip brought to its
// nearest frame.
std::vector<ShownFrame> PlannedFrames(const std::string& firstScenes, const std::string& secondScenes,
                                      std::int32_t skipcost, std::int32_t mergecost, std::int32_t firstFrames,
                                      std::int32_t secondFrames);

// The same for an alignment's rows, their pairs in each clip's own frames.
std::vector<ShownFrame> PlannedFrames(std::span<const AlignmentRow> rows, std::int32_t firstFrames,
                                      std::int32_t secondFrames);

// What `frame` shows, read from its pixels and properties.
ShownFrame ReadShownFrame(const VSFrame* frame, const VSAPI* vsapi);

}  // namespace cutweave::testing
