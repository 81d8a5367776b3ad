// Reading a text file and splitting it into lines.
#include "tools/cutweave-scenes/text_file.h"

#include <algorithm>

#include "tools/common/bounded_input.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TextFile TextFile::Load(const std::string& path) {
  try {
    return TextFile(path, ReadBoundedInput(path, {"cutweave-scenes", "converts"}));
  } catch (const InputError& error) {
    throw ToolError(error.what());
  }
}

// Lines are stored as offsets, not views, so they stay right when the object is copied or moved
// with its text. Empty content, or a byte-order mark alone, gives no lines.
TextFile::TextFile(std::string path, std::string content)
    : path_(std::move(path)), content_(std::move(content)) {
  std::size_t position = content_.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
  // Lines end with "\n", "\r\n" or a lone "\r"; files written on any system read alike.
  while (position < content_.size()) {
    const std::size_t end = content_.find_first_of("\r\n", position);
    if (end == std::string::npos) {
      lines_.push_back({position, content_.size() - position});
      break;
    }
    lines_.push_back({position, end - position});
    position = end + 1;
    // Takes "\r\n" as one line end: in "a\r\nb" the "\r" is at 1, position moves to 2 and then 3,
    // and the spans are {0,1} and {3,1}.
    if (content_[end] == '\r' && position < content_.size() && content_[position] == '\n') ++position;
  }
}

std::string_view TextFile::Line(std::size_t index) const {
  // at() throws std::out_of_range for an index past the last line. The view returned points into
  // content_ and must not outlive this object.
  const Span span = lines_.at(index);
  return std::string_view(content_).substr(span.offset, span.length);
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  // For " ab\t", first is 1 and last is 2, so two characters from 1 remain: "ab".
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitBlanks(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t position = 0;
  while (true) {
    position = text.find_first_not_of(" \t", position);
    if (position == std::string_view::npos) break;
    // With no blank left find_first_of gives npos, the largest size, and min turns it into the
    // text's end. "a  b" yields 0 to 1, then 3 to 4. The pieces are views into the caller's text.
    const std::size_t end = std::min(text.find_first_of(" \t", position), text.size());
    pieces.push_back(text.substr(position, end - position));
    position = end;
  }
  return pieces;
}

}  // namespace cutweave::scenes
