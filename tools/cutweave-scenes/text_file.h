// A text file split into lines, with the byte-order mark and CR line ends removed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/bounded_input.h"

namespace cutweave::scenes {

class TextFile {
 public:
  // Reads the whole file, once and as it comes (a pipe reads as the file
  // would); throws ToolError naming it when it cannot be read, is a
  // directory, or exceeds MaxInputBytes or MaxLineBytes.
  static TextFile Load(const std::string& path);

  // A file with the given content, as if read from `path` (for messages).
  TextFile(std::string path, std::string content);

  // The name the file was opened by, for messages.
  const std::string& Path() const { return path_; }
  // The number of lines; a last line without a line end counts.
  std::size_t LineCount() const { return lines_.size(); }
  // Whether the last line ends with a line end, as every line a tool writes does; a file cut short has none.
  bool EndsWithLineEnd() const {
    return content_.empty() || content_.back() == '\n' || content_.back() == '\r';
  }
  // Line `index` (0-based) without its line end ("\n", "\r\n" or "\r").
  std::string_view Line(std::size_t index) const;

 private:
  struct Span {
    std::size_t offset;
    std::size_t length;
  };

  std::string path_;
  std::string content_;
  std::vector<Span> lines_;
};

// `text` without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);

// `text` split at runs of spaces and tabs, without empty pieces.
std::vector<std::string_view> SplitBlanks(std::string_view text);

}  // namespace cutweave::scenes
