// Running cutweave-scenes as a user would, capturing what it prints.
#pragma once

#include <string>

#include "tests/support/program_run.h"

namespace cutweave::scenes {

using testing::ProgramRun;
using testing::RunProgram;

inline ProgramRun RunScenes(const std::string& arguments) { return RunProgram("cutweave-scenes", arguments); }

}  // namespace cutweave::scenes
