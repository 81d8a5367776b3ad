// A plain list of cut frames, one per line.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

namespace cutweave::scenes {

// Turns each non-blank line into one cut counted from 0, in file order, neither sorting nor
// dropping repeats.
CutList ReadPlainCuts(const TextFile& file, bool oneBased) {
  CutList list;
  for (std::size_t index = 0; index < file.LineCount(); ++index) {
    const std::string_view line = TrimBlanks(file.Line(index));
    if (line.empty()) continue;
    const std::int64_t frame = FrameNumberOrThrow(file, index, line, "one frame number");
    // Must come before the subtraction, which would turn 0 into -1; the lowest one-based frame, 1,
    // becomes 0.
    if (oneBased && frame == 0) ThrowBadLine(file, index, "a frame number from 1 (--one-based)");
    list.cuts.push_back(oneBased ? frame - 1 : frame);
  }
  return list;
}

}  // namespace cutweave::scenes
