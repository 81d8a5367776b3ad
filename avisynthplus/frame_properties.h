// The frame properties that tell a script which row, side and source frame an output frame shows.
#pragma once

#include <cstdint>
#include <optional>

#include "avisynthplus/avisynth_interface.h"
#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"

namespace cutweave::avisynthplus {

// The VapourSynth module's names, types and values: every output frame
// carries the first four, a frame of a source clip also CutweaveFrame, and a
// frame of a row with both sides also CutweaveShift; all are integers but
// CutweaveKind and CutweaveSide, which are text.
inline constexpr const char* RowProperty = "CutweaveRow";      // the row, as the report's line number from 0
inline constexpr const char* KindProperty = "CutweaveKind";    // "match", "merge-first", ... "second-only"
inline constexpr const char* SideProperty = "CutweaveSide";    // "first", "second" or "blank"
inline constexpr const char* CostProperty = "CutweaveCost";    // the row's own cost
inline constexpr const char* FrameProperty = "CutweaveFrame";  // the frame number in the source clip shown
inline constexpr const char* ShiftProperty = "CutweaveShift";  // second start - first start

// What one output frame shows: its row and the source frame served, if any.
struct ShownFrame {
  std::int32_t row = 0;
  const AlignmentRow* alignmentRow = nullptr;
  FrameSource source = FrameSource::Blank;
  std::optional<std::int32_t> sourceFrame;
};

// Sets the properties above on `frame`, whose properties must be writable,
// replacing any of the same name it carried and keeping all others.
// `interfaceVersion` is the host's, which decides how text is marked.
void SetShownFrameProperties(PVideoFrame& frame, const ShownFrame& shown, int interfaceVersion,
                             IScriptEnvironment* env);

}  // namespace cutweave::avisynthplus
