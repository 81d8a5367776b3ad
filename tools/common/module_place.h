// Where a program finds the modules it loads: beside itself, or in the module folder of its install.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace cutweave {

// The module `fileName` of the running program, found from the program's own
// path alone, never from the current directory or the environment:
// - beside the program when it is there, as in the build tree or in a folder
//   the program was copied to with its modules;
// - else in the module folder of the program's install (lib/cutweave beside
//   its bin/, as cmake --install lays them out) when that folder exists;
// - else beside the program, the path a failure to load it then names.
// Empty, with `error` set, when the program's own path cannot be read.
std::filesystem::path ProgramModulePath(std::string_view fileName, std::error_code& error);

}  // namespace cutweave
