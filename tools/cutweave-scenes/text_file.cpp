// Reading a text file and splitting it into lines.
#include "tools/cutweave-scenes/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Closes a descriptor however reading ends.
struct FileCloser {
  int descriptor;
  // Load creates the closer right after a successful open, so every later throw and the normal
  // return close the descriptor exactly once.
  ~FileCloser() { ::close(descriptor); }
};

}  // namespace

TextFile TextFile::Load(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw ToolError(CannotReadMessage(path, std::strerror(errno)));
  const FileCloser closer{descriptor};
  struct stat status {};
  // Asks about the open descriptor, not the path, so the answer holds for the very file being read
  // even if the path is replaced meanwhile.
  if (::fstat(descriptor, &status) != 0) throw ToolError(CannotReadMessage(path, std::strerror(errno)));
  // Opening a directory for reading succeeds, so it has to be turned away here.
  if (S_ISDIR(status.st_mode)) throw ToolError(CannotReadMessage(path, std::strerror(EISDIR)));
  // A regular file tells its size at once; anything else is held to the limits while it is read.
  if (S_ISREG(status.st_mode) && static_cast<std::uintmax_t>(status.st_size) > MaxInputBytes)
    throw ToolError(InputTooLargeMessage(path, MaxInputBytes));

  std::string content;
  // Kept outside the read loop, because a line may span several chunks.
  std::size_t lineLength = 0;  // bytes since the last line end
  std::size_t lineNumber = 1;
  char chunk[1 << 16];
  while (true) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    // A signal interrupted the read before any byte arrived; try again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw ToolError(CannotReadMessage(path, std::strerror(errno)));
    if (got == 0) break;
    const std::string_view piece(chunk, static_cast<std::size_t>(got));
    // Tested before appending, so content never grows past the limit, even for a pipe or for a
    // file that grew after fstat.
    if (content.size() + piece.size() > MaxInputBytes) throw ToolError(InputTooLargeMessage(path, MaxInputBytes));
    for (const char c : piece) {
      if (c == '\n' || c == '\r') {
        lineNumber += c == '\n' ? 1 : 0;
        lineLength = 0;
      } else if (++lineLength > MaxLineBytes) {
        throw ToolError(LineTooLongMessage(path, lineNumber, MaxLineBytes));
      }
    }
    content.append(piece);
  }
  return TextFile(path, std::move(content));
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
