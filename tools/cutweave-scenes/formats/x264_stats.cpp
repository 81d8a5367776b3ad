// x264 2-pass stats: "#options:", then per frame "in:N out:M type:T ..." in coding order.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

namespace cutweave::scenes {

namespace {

// The value of the blank-separated field `name` ("in:", "type:") of `line`, or
// an empty view when the line has no such field.
std::string_view FieldValue(std::string_view line, std::string_view name) {
  for (const std::string_view field : SplitBlanks(line)) {
    if (field.starts_with(name)) return field.substr(name.size());
  }
  return {};
}

}  // namespace

CutList ReadX264Stats(const TextFile& file) {
  CutList list;
  std::int64_t frames = 0;
  for (std::size_t index = 0; index < file.LineCount(); ++index) {
    const std::string_view line = TrimBlanks(file.Line(index));
    if (line.empty() || line.starts_with('#')) continue;
    const std::string_view type = FieldValue(line, "type:");
    if (type.empty()) ThrowBadLine(file, index, "a frame line with in: and type: fields");
    const std::int64_t frame = FrameNumberOrThrow(file, index, FieldValue(line, "in:"), "a frame number after in:");
    // "I" is a keyframe (IDR); "i" is an I frame that does not reset the
    // reference list and so does not mark a keyframe.
    if (type[0] == 'I') list.cuts.push_back(frame);
    ++frames;
  }
  list.frameCount = frames;
  return list;
}

}  // namespace cutweave::scenes
