// The report check: the file's identity before and after the call, and its lines.
#include "tools/cutweave/report_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

// The longest report line: two fields of 25 characters, a difference of 11,
// two tabs and the line end.
constexpr std::int64_t MaxLineBytes = 64;

// The first `limit` bytes of `file`, or fewer when it is shorter.
std::string ReadAtMost(const std::filesystem::path& file, std::int64_t limit) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(limit), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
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

void ReportCheck::ExpectWritten(std::int64_t rows) const {
  const Standing after = StandingAt(report_);
  if (after.kind == Kind::Other) return;
  const bool replaced = after.kind == Kind::Regular && (before_.kind != Kind::Regular || after.identity != before_.identity);
  // One byte past the longest possible report tells a longer file from it.
  if (!replaced || !IsWholeReport(ReadAtMost(report_, rows * MaxLineBytes + 1), rows))
    throw CommandError("The report \"" + report_.string() + "\" could not be written whole.");
}

}  // namespace cutweave
