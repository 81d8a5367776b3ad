// The report that stood before the run, kept aside so that a run failing after the alignment can put it back.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace cutweave {

// The plug-in replaces the report while the script call runs, before the
// command writes its other outputs; a run that fails after that would leave
// a report of an alignment whose outputs it never wrote. So the command
// keeps a second name (a hard link, which the plug-in's rename leaves
// untouched) for the earlier report until the run has written everything.
class EarlierReport {
 public:
  // Notes the file under `report`, a regular file or none, before the call.
  explicit EarlierReport(std::filesystem::path report);
  ~EarlierReport();
  EarlierReport(const EarlierReport&) = delete;
  EarlierReport& operator=(const EarlierReport&) = delete;

  // Notes the report the call wrote, once the report check has passed.
  void NoteWritten();

  // After a failure: the earlier report back under its name, or, when there
  // was none, this run's report removed if it still stands. Another run's
  // report that replaced this one stays. Reports nothing.
  void Restore() noexcept;

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
  };
  static std::optional<Identity> IdentityOf(const std::filesystem::path& file);

  std::filesystem::path report_;
  std::filesystem::path kept_;       // the earlier report's second name; empty when there was none
  std::optional<Identity> written_;  // the report this run wrote
};

}  // namespace cutweave
