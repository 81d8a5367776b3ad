// The values of the comparison clip's frame properties.
#include "cutweave/frame_properties.h"

namespace cutweave {
namespace {

std::string_view SideName(FrameSource source) {
  switch (source) {
    case FrameSource::FirstClip: return "first";
    case FrameSource::SecondClip: return "second";
    case FrameSource::Blank: break;
  }
  return "blank";
}

}  // namespace

void WriteShownFrameProperties(const ShownFrame& shown, FramePropertyWriter& writer) {
  const AlignmentRow& row = *shown.alignmentRow;
  writer.SetInteger(RowProperty, shown.row);
  writer.SetText(KindProperty, RowKindName(row.kind));
  writer.SetText(SideProperty, SideName(shown.source));
  writer.SetInteger(CostProperty, row.cost);
  // A value the row does not have is left out rather than made up, so that
  // a script tests for it as for an absent side. Only a source frame can
  // bring these along (from a comparison clip of its own); the blank frame
  // never has them.
  if (shown.sourceFrame) writer.SetInteger(FrameProperty, *shown.sourceFrame);
  if (const auto shift = Shift(row.pair)) {
    writer.SetInteger(ShiftProperty, *shift);
  } else {
    writer.Remove(ShiftProperty);
  }
}

}  // namespace cutweave
