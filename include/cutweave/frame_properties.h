// The frame properties that tell a script which row, side and source frame
// an output frame of the comparison clip shows, whatever the frame server.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"

namespace cutweave {

// Every output frame carries the first four, a frame of a source clip also
// CutweaveFrame, and a frame of a row with both sides also CutweaveShift; all
// are integers but CutweaveKind and CutweaveSide, which are text.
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

// A frame server's calls on one frame's properties. Each call replaces any
// property of the same name the frame carried and keeps all others.
class FramePropertyWriter {
 public:
  virtual void SetInteger(const char* name, std::int64_t value) = 0;
  virtual void SetText(const char* name, std::string_view text) = 0;
  virtual void Remove(const char* name) = 0;

 protected:
  ~FramePropertyWriter() = default;
};

// Writes the properties above for `shown`, whose `alignmentRow` must be set,
// in the order they are listed. A CutweaveShift the source frame brought
// along is removed on a row without both sides.
void WriteShownFrameProperties(const ShownFrame& shown, FramePropertyWriter& writer);

}  // namespace cutweave
