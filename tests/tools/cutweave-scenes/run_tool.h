// Running cutweave-scenes as a user would, capturing what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/scratch_directory.h"

namespace cutweave::scenes {

struct ToolRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the program `program` from the build's bin directory with `arguments`
// (shell words) in the current directory.
inline ToolRun RunProgram(const std::string& program, const std::string& arguments) {
  const std::string command = std::string(CUTWEAVE_BINARY_DIR) + "/bin/" + program + " " + arguments +
                              " >tool.out 2>tool.err </dev/null";
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = cutweave::testing::ReadWholeFile("tool.out");
  run.err = cutweave::testing::ReadWholeFile("tool.err");
  std::remove("tool.out");
  std::remove("tool.err");
  return run;
}

inline ToolRun RunScenes(const std::string& arguments) { return RunProgram("cutweave-scenes", arguments); }

}  // namespace cutweave::scenes
