// Finds a program's module from /proc/self/exe: beside the program, else in its install's module folder.
#include "tools/common/module_place.h"

namespace cutweave {

namespace fs = std::filesystem;

fs::path ProgramModulePath(std::string_view fileName, std::error_code& error) {
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path beside = program.parent_path() / fileName;
  std::error_code ignored;
  if (fs::exists(beside, ignored)) return beside;
  // CUTWEAVE_MODULE_FOLDER_FROM_PROGRAM is the install's module folder as a path from its bin/.
  const fs::path installed = (program.parent_path() / CUTWEAVE_MODULE_FOLDER_FROM_PROGRAM).lexically_normal();
  if (fs::is_directory(installed, ignored)) return installed / fileName;
  return beside;
}

}  // namespace cutweave
