// Keeping the earlier report under a hidden second name, and putting it back or letting it go.
#include "tools/cutweave/earlier_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace cutweave {

EarlierReport::EarlierReport(std::filesystem::path report) : report_(std::move(report)) {
  struct stat status {};
  if (::lstat(report_.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  const std::filesystem::path kept =
      report_.parent_path() / ("." + report_.filename().string() + "." + std::to_string(::getpid()) + ".earlier");
  // Without a second name the run goes on as before; only a later failure could not put the report back.
  if (::link(report_.c_str(), kept.c_str()) == 0) kept_ = kept;
}

EarlierReport::~EarlierReport() {
  if (!kept_.empty()) ::unlink(kept_.c_str());
}

std::optional<EarlierReport::Identity> EarlierReport::IdentityOf(const std::filesystem::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return Identity{status.st_dev, status.st_ino};
}

void EarlierReport::NoteWritten() { written_ = IdentityOf(report_); }

void EarlierReport::Restore() noexcept {
  const bool oursStands = written_ && IdentityOf(report_) == written_;
  if (!oursStands) return;
  if (!kept_.empty()) {
    if (std::rename(kept_.c_str(), report_.c_str()) == 0) kept_.clear();
    return;
  }
  ::unlink(report_.c_str());
}

}  // namespace cutweave
