// XviD 2-pass logs (SCXvid's and ffmpeg's): one line per frame, its first letter the frame type.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

namespace cutweave::scenes {

CutList ReadXvidPassLog(const TextFile& file) {
  CutList list;
  std::int64_t frame = 0;
  for (std::size_t index = 0; index < file.LineCount(); ++index) {
    const std::string_view line = TrimBlanks(file.Line(index));
    if (line.empty() || line.starts_with('#')) continue;
    // XviD writes i, p, b and s (GMC) frames; only an i frame starts a scene.
    switch (line[0]) {
      case 'i':
      case 'I':
        list.cuts.push_back(frame);
        break;
      case 'p':
      case 'P':
      case 'b':
      case 'B':
      case 's':
      case 'S':
        break;
      default:
        ThrowBadLine(file, index, "a frame line starting with i, p, b or s");
    }
    ++frame;
  }
  list.frameCount = frame;
  return list;
}

}  // namespace cutweave::scenes
