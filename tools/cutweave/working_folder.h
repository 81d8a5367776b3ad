// The current directory changed for a while and put back, whatever happens meanwhile.
#pragma once

#include <filesystem>

namespace cutweave {

// The plug-in writes its report into the current directory; the command has
// it write into a private folder, so that the report it checks and reads
// back is its own even when other runs write theirs into the same folder at
// the same time, and so that it can put the report in place after every
// other output.
class InWorkingFolder {
 public:
  // Makes `folder` the current directory; throws CommandError naming it when it cannot.
  explicit InWorkingFolder(const std::filesystem::path& folder);
  // Makes the earlier current directory current again, even if it was renamed meanwhile.
  ~InWorkingFolder();
  InWorkingFolder(const InWorkingFolder&) = delete;
  InWorkingFolder& operator=(const InWorkingFolder&) = delete;

 private:
  int previous_ = -1;
};

}  // namespace cutweave
