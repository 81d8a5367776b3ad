// Writes the comparison clip's frame properties.
#include "vapoursynth/frame_properties.h"

#include <string_view>

namespace cutweave::vapoursynth {
namespace {

void SetText(VSMap* properties, const char* key, std::string_view text, const VSAPI* vsapi) {
  vsapi->mapSetData(properties, key, text.data(), static_cast<int>(text.size()), dtUtf8, maReplace);
}

}  // namespace

const char* SideName(FrameSource source) {
  switch (source) {
    case FrameSource::FirstClip: return "first";
    case FrameSource::SecondClip: return "second";
    case FrameSource::Blank: break;
  }
  return "blank";
}

void SetShownFrameProperties(VSMap* properties, const ShownFrame& shown, const VSAPI* vsapi) {
  const AlignmentRow& row = *shown.alignmentRow;
  vsapi->mapSetInt(properties, RowProperty, shown.row, maReplace);
  SetText(properties, KindProperty, RowKindName(row.kind), vsapi);
  SetText(properties, SideProperty, SideName(shown.source), vsapi);
  vsapi->mapSetInt(properties, CostProperty, row.cost, maReplace);
  // A value the row does not have is left out rather than made up, so that
  // a script tests for it as for an absent side. Only a source frame can
  // bring these properties along (from a comparison clip of its own); the
  // blank frame never has them.
  if (shown.sourceFrame) vsapi->mapSetInt(properties, FrameProperty, *shown.sourceFrame, maReplace);
  if (const auto shift = Shift(row.pair)) {
    vsapi->mapSetInt(properties, ShiftProperty, *shift, maReplace);
  } else {
    vsapi->mapDeleteKey(properties, ShiftProperty);
  }
}

}  // namespace cutweave::vapoursynth
