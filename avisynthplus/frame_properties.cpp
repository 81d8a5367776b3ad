// Writes the comparison clip's frame properties.
#include "avisynthplus/frame_properties.h"

#include <string_view>

namespace cutweave::avisynthplus {
namespace {

const char* SideName(FrameSource source) {
  switch (source) {
    case FrameSource::FirstClip: return "first";
    case FrameSource::SecondClip: return "second";
    case FrameSource::Blank: break;
  }
  return "blank";
}

void SetText(AVSMap* properties, const char* key, std::string_view text, int interfaceVersion,
             IScriptEnvironment* env) {
  const char* data = text.data();
  const auto size = static_cast<int>(text.size());
  if (interfaceVersion >= TextHintInterfaceVersion) {
    env->propSetDataH(properties, key, data, size, PROPDATATYPEHINT_UTF8, PROPAPPENDMODE_REPLACE);
  } else {
    env->propSetData(properties, key, data, size, PROPAPPENDMODE_REPLACE);
  }
}

}  // namespace

void SetShownFrameProperties(PVideoFrame& frame, const ShownFrame& shown, int interfaceVersion,
                             IScriptEnvironment* env) {
  AVSMap* properties = env->getFramePropsRW(frame);
  const AlignmentRow& row = *shown.alignmentRow;
  env->propSetInt(properties, RowProperty, shown.row, PROPAPPENDMODE_REPLACE);
  SetText(properties, KindProperty, RowKindName(row.kind), interfaceVersion, env);
  SetText(properties, SideProperty, SideName(shown.source), interfaceVersion, env);
  env->propSetInt(properties, CostProperty, row.cost, PROPAPPENDMODE_REPLACE);
  // A value the row does not have is left out rather than made up, so that
  // a script tests for it as for an absent side. Only a source frame can
  // bring these along (from a comparison clip of its own); the blank frame
  // never has them.
  if (shown.sourceFrame) env->propSetInt(properties, FrameProperty, *shown.sourceFrame, PROPAPPENDMODE_REPLACE);
  if (const auto shift = Shift(row.pair)) {
    env->propSetInt(properties, ShiftProperty, *shift, PROPAPPENDMODE_REPLACE);
  } else {
    env->propDeleteKey(properties, ShiftProperty);
  }
}

}  // namespace cutweave::avisynthplus
