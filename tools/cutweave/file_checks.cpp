// The checks of the command's files that only the command makes.
#include "tools/cutweave/file_checks.h"

#include <filesystem>
#include <system_error>

#include "support/quoting.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {

void CheckIsFolderOrMissing(const NamedFile& folder) {
  std::error_code error;
  const auto status = std::filesystem::status(folder.path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
    throw CommandError(folder.role + " " + Quoted(folder.path) + " is a file, not a folder.");
}

}  // namespace cutweave
