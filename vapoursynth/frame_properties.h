// The frame properties that tell a script which row, side and source frame an output frame shows.
#pragma once

#include <cstdint>
#include <optional>

#include <VapourSynth4.h>

#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"

namespace cutweave::vapoursynth {

// Property names; every output frame carries the first four, a frame of a
// source clip also CutweaveFrame, and a frame of a row with both sides also
// CutweaveShift.
inline constexpr const char* RowProperty = "CutweaveRow";        // the row, as the report's line number from 0
inline constexpr const char* KindProperty = "CutweaveKind";      // "match", "merge-first", ... "second-only"
inline constexpr const char* SideProperty = "CutweaveSide";      // "first", "second" or "blank"
inline constexpr const char* CostProperty = "CutweaveCost";      // the row's own cost
inline constexpr const char* FrameProperty = "CutweaveFrame";    // the frame number in the source clip shown
inline constexpr const char* ShiftProperty = "CutweaveShift";    // second start - first start

// "first", "second" or "blank".
const char* SideName(FrameSource source);

// What one output frame shows: its row and the source frame served, if any.
struct ShownFrame {
  std::int32_t row = 0;
  const AlignmentRow* alignmentRow = nullptr;
  FrameSource source = FrameSource::Blank;
  std::optional<std::int32_t> sourceFrame;
};

// Sets the properties above on `properties`, replacing any of the same name
// that the source frame carried.
void SetShownFrameProperties(VSMap* properties, const ShownFrame& shown, const VSAPI* vsapi);

}  // namespace cutweave::vapoursynth
