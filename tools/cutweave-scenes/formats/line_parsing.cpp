// Blank-line skipping and number reading with line-numbered errors.
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <optional>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/numbers.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

std::size_t NextNonBlankLine(const TextFile& file, std::size_t index) {
  while (index < file.LineCount() && TrimBlanks(file.Line(index)).empty()) ++index;
  return index;
}

std::int64_t FrameNumberOrThrow(const TextFile& file, std::size_t index, std::string_view text,
                                std::string_view expected) {
  const std::optional<std::int64_t> number = ParseFrameNumber(text);
  // Quotes just `text`, where ThrowBadLine quotes the whole line, so a bad field in a row of
  // several is singled out.
  if (!number) throw ToolError(BadLineMessage(file.Path(), index + 1, expected, text));
  return *number;
}

void ThrowBadLine(const TextFile& file, std::size_t index, std::string_view expected) {
  throw ToolError(BadLineMessage(file.Path(), index + 1, expected, file.Line(index)));
}

}  // namespace cutweave::scenes
