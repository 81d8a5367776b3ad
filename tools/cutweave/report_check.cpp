// The report check: the file's identity before and after the call, and its lines.
#include "tools/cutweave/report_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

// The longest report line: two fields of 25 characters, a difference of 11,
// two tabs and the line end.
constexpr std::int64_t MaxLineBytes = 64;

// The first `limit` bytes of `file`, or fewer when it is shorter; empty
// when it cannot be read. The buffer is sized by the open file, so that a
// short report costs no buffer of the longest one's size.
std::string ReadAtMost(const std::filesystem::path& file, std::int64_t limit) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return {};
  struct stat status {};
  std::string bytes;
  if (::fstat(descriptor, &status) == 0) {
    // One byte past the file's size tells, at the end, that nothing was appended.
    bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(limit, std::int64_t{status.st_size} + 1)));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
  }
  ::close(descriptor);
  return bytes;
}

// `rows` lines, each ended by a line feed and holding exactly two tabs.
bool IsWholeReport(const std::string& text, std::int64_t rows) {
  if (std::count(text.begin(), text.end(), '\n') != rows || (!text.empty() && text.back() != '\n')) return false;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    const std::size_t lineEnd = text.find('\n', lineStart);
    if (std::count(text.begin() + static_cast<std::ptrdiff_t>(lineStart),
                   text.begin() + static_cast<std::ptrdiff_t>(lineEnd), '\t') != 2)
      return false;
    lineStart = lineEnd + 1;
  }
  return true;
}

}  // namespace

ReportCheck::ReportCheck(std::filesystem::path report) : report_(std::move(report)), before_(StandingAt(report_)) {}

ReportCheck::Standing ReportCheck::StandingAt(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return {};
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return {Kind::Other, {status.st_dev, status.st_ino}};
  return {S_ISREG(status.st_mode) ? Kind::Regular : Kind::Missing, {status.st_dev, status.st_ino}};
}

std::optional<std::string> ReportCheck::ExpectWritten(std::int64_t rows) const {
  const Standing after = StandingAt(report_);
  if (after.kind == Kind::Other) return std::nullopt;
  const bool replaced = after.kind == Kind::Regular && (before_.kind != Kind::Regular || after.identity != before_.identity);
  // One byte past the longest possible report tells a longer file from it.
  std::string text = replaced ? ReadAtMost(report_, rows * MaxLineBytes + 1) : std::string();
  if (!replaced || !IsWholeReport(text, rows))
    throw CommandError("The report \"" + report_.string() + "\" could not be written whole.");
  return text;
}

}  // namespace cutweave
