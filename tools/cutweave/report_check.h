// Telling whether the plug-in's report was written whole by the call that was to write it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace cutweave {

// The rows of a report that was written whole, and how many of them have
// both sides (a scene of each list).
struct WrittenReport {
  std::int64_t rows = 0;
  std::int64_t withBothSides = 0;
};

// The report the call wrote, as bytes, and its name for messages.
struct WrittenReportText {
  std::string text;
  std::string name;
};

// The bytes of the report `file`, read as the plug-in wrote them; throws
// CommandError naming it as `name` when it cannot be read.
WrittenReportText ReadWrittenReport(const std::filesystem::path& file, const std::string& name);

// Notes, before the call, which file stands under the report's name, and
// checks afterwards that a new one took its place and holds the whole report.
// The plug-in says nothing when it cannot write its report, and it writes the
// report whole or leaves none, so the file's identity and its content tell.
class ReportCheck {
 public:
  // `name` stands for the report in messages.
  ReportCheck(std::filesystem::path report, std::string name);

  // Throws CommandError naming the report unless a new regular file holding
  // exactly `rows` complete lines of three tab-separated fields stands under
  // the report's name, and tells its rows, read once. A device or FIFO in
  // that place takes the report directly and cannot be read back; it passes,
  // with nothing told.
  std::optional<WrittenReport> ExpectWritten(std::int64_t rows) const;

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
  };
  enum class Kind { Missing, Regular, Other };
  struct Standing {
    Kind kind = Kind::Missing;
    Identity identity{};
  };
  static Standing StandingAt(const std::filesystem::path& file);

  std::filesystem::path report_;
  std::string name_;
  Standing before_;
};

}  // namespace cutweave
