// TransNetV2 scenes.txt: "START END" per scene, frames from 0, END the scene's last frame.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <algorithm>
#include <limits>

namespace cutweave::scenes {

CutList ReadTransNetScenes(const TextFile& file) {
  CutList list;
  for (std::size_t index = 0; index < file.LineCount(); ++index) {
    const std::vector<std::string_view> fields = SplitBlanks(file.Line(index));
    if (fields.empty()) continue;
    if (fields.size() != 2) ThrowBadLine(file, index, "START END");
    const std::int64_t start = FrameNumberOrThrow(file, index, fields[0], "a start frame");
    const std::int64_t end = FrameNumberOrThrow(file, index, fields[1], "an end frame");
    if (end < start) ThrowBadLine(file, index, "an end frame at or after the start frame");
    // The end is inclusive, so the frames covered run to end + 1, which must
    // not overflow; any count that large is refused later as too many frames.
    if (end == std::numeric_limits<std::int64_t>::max()) ThrowBadLine(file, index, "an end frame");
    list.cuts.push_back(start);
    list.frameCount = std::max(list.frameCount.value_or(0), end + 1);
  }
  return list;
}

}  // namespace cutweave::scenes
