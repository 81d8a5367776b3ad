// Entering a folder by chdir and leaving it by the descriptor of the folder before.
#include "tools/cutweave/working_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/quoting.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {

InWorkingFolder::InWorkingFolder(const std::filesystem::path& folder) {
  // O_PATH needs no read permission on the folder the run started in.
  previous_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (previous_ < 0)
    throw CommandError(std::string("Cannot note the current directory: ") + std::strerror(errno) + ".");
  if (::chdir(folder.c_str()) != 0) {
    const int error = errno;
    ::close(previous_);
    throw CommandError("Cannot enter the scratch folder " + Quoted(folder.string()) + ": " + std::strerror(error) + ".");
  }
}

InWorkingFolder::~InWorkingFolder() {
  // The folder was open a moment ago; failing to go back leaves nothing better to do.
  static_cast<void>(::fchdir(previous_));
  ::close(previous_);
}

}  // namespace cutweave
