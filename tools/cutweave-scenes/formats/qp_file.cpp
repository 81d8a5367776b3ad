// x264/x265 QP files: "FRAME TYPE [QP]" per line, frames 0-based.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <optional>

#include "tools/cutweave-scenes/numbers.h"

namespace cutweave::scenes {

namespace {

constexpr std::string_view kFrameTypes = "IiKPpBb";
constexpr std::string_view kExpectedLine = "FRAME TYPE [QP] with a type of I, i, K, P, p, B or b";

bool IsQp(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return ParseFrameNumber(text).has_value();
}

}  // namespace

CutList ReadQpFile(const TextFile& file) {
  CutList list;
  for (std::size_t index = 0; index < file.LineCount(); ++index) {
    const std::vector<std::string_view> fields = SplitBlanks(file.Line(index));
    if (fields.empty()) continue;
    const bool wellFormed = fields.size() <= 3 && fields.size() >= 2 && fields[1].size() == 1 &&
                            kFrameTypes.find(fields[1][0]) != std::string_view::npos &&
                            (fields.size() == 2 || IsQp(fields[2]));
    if (!wellFormed) ThrowBadLine(file, index, kExpectedLine);
    const std::int64_t frame = FrameNumberOrThrow(file, index, fields[0], "a frame number");
    // I is an IDR frame and K a keyframe of the encoder's choosing; an i frame does not start a GOP.
    if (fields[1] == "I" || fields[1] == "K") list.cuts.push_back(frame);
  }
  return list;
}

}  // namespace cutweave::scenes
