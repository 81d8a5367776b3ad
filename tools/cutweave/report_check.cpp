// The report check: the file's identity before and after the call, and its lines.
#include "tools/cutweave/report_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "support/quoting.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

// The longest report line: two fields of 25 characters, a difference of 11,
// two tabs and the line end.
constexpr std::int64_t MaxLineBytes = 64;

// A report's lines tallied as its bytes come in, a block at a time, so that
// checking it needs no copy of the whole file. Its separators are few (three
// a line), so they are searched for rather than every byte tested.
class LineTally {
 public:
  // Takes the next bytes of the file.
  void Take(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t lineEnd = bytes.find('\n');
      TakeLinePart(bytes.substr(0, lineEnd));
      if (lineEnd == std::string_view::npos) return;
      EndLine();
      bytes.remove_prefix(lineEnd + 1);
    }
  }

  // Marks the file as no whole report, whatever the bytes taken so far.
  void RuleOut() { broken_ = true; }

  // Whether the bytes taken are exactly `rows` lines, each ended by a line
  // feed and holding exactly two tabs.
  bool IsWholeReport(std::int64_t rows) const { return !broken_ && rows_ == rows && tabs_ == 0 && fieldLength_ == 0; }

  std::int64_t WithBothSides() const { return withBothSides_; }

 private:
  // Bytes of one line without its line feed, the whole line or a piece of it.
  void TakeLinePart(std::string_view part) {
    for (std::size_t tab = part.find('\t'); tab != std::string_view::npos; tab = part.find('\t')) {
      if (tabs_ < 2) fieldEmpty_[tabs_] = fieldLength_ == 0 && tab == 0;
      ++tabs_;
      fieldLength_ = 0;
      part.remove_prefix(tab + 1);
    }
    fieldLength_ += static_cast<std::int64_t>(part.size());
  }

  void EndLine() {
    broken_ = broken_ || tabs_ != 2;
    ++rows_;
    withBothSides_ += !fieldEmpty_[0] && !fieldEmpty_[1] ? 1 : 0;
    tabs_ = 0;
    fieldLength_ = 0;
  }

  std::int64_t rows_ = 0;
  std::int64_t withBothSides_ = 0;
  std::int64_t tabs_ = 0;         // in the line being read
  std::int64_t fieldLength_ = 0;  // bytes of its field being read
  bool fieldEmpty_[2] = {true, true};
  bool broken_ = false;
};

// The tally of `file`'s bytes, or of none when it cannot be read; a file of
// more than `limit` bytes, which no whole report of the rows expected
// reaches, is ruled out.
LineTally TallyOf(const std::filesystem::path& file, std::int64_t limit) {
  LineTally tally;
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return tally;
  std::array<char, 16384> block;
  std::int64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(descriptor, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += got;
    if (total > limit) {
      tally.RuleOut();
      break;
    }
    tally.Take(std::string_view(block.data(), static_cast<std::size_t>(got)));
  }
  ::close(descriptor);
  return tally;
}

}  // namespace

WrittenReportText ReadWrittenReport(const std::filesystem::path& file, const std::string& name) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || !text) throw CommandError("Cannot read the report " + Quoted(name) + ".");
  return {std::move(text).str(), name};
}

ReportCheck::ReportCheck(std::filesystem::path report, std::string name)
    : report_(std::move(report)), name_(std::move(name)), before_(StandingAt(report_)) {}

ReportCheck::Standing ReportCheck::StandingAt(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return {};
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return {Kind::Other, {status.st_dev, status.st_ino}};
  return {S_ISREG(status.st_mode) ? Kind::Regular : Kind::Missing, {status.st_dev, status.st_ino}};
}

std::optional<WrittenReport> ReportCheck::ExpectWritten(std::int64_t rows) const {
  const Standing after = StandingAt(report_);
  if (after.kind == Kind::Other) return std::nullopt;
  const bool replaced = after.kind == Kind::Regular && (before_.kind != Kind::Regular || after.identity != before_.identity);
  const LineTally tally = replaced ? TallyOf(report_, rows * MaxLineBytes) : LineTally();
  if (!replaced || !tally.IsWholeReport(rows))
    throw CommandError("The report " + Quoted(name_) + " could not be written whole.");
  return WrittenReport{rows, tally.WithBothSides()};
}

}  // namespace cutweave
