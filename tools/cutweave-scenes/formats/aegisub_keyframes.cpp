// Aegisub keyframes v1: the header, an "fps" line, then one 0-based keyframe number per line.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

namespace cutweave::scenes {

CutList ReadAegisubKeyframes(const TextFile& file) {
  CutList list;
  // The header was recognised on the first non-blank line; the reading starts after it.
  for (std::size_t index = NextNonBlankLine(file, 0) + 1; index < file.LineCount(); ++index) {
    const std::string_view line = TrimBlanks(file.Line(index));
    // The fps value says nothing about frame numbers, so it is not needed.
    if (line.empty() || line.starts_with("fps")) continue;
    list.cuts.push_back(FrameNumberOrThrow(file, index, line, "a keyframe number"));
  }
  return list;
}

}  // namespace cutweave::scenes
