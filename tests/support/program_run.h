// Running a program as a user would from a shell, with what it printed and its exit status.
#pragma once

#include <string>
#include <string_view>

namespace cutweave::testing {

// What a finished run gave back.
struct ProgramRun {
  int status = -1;  // the exit status, or -1 when a signal ended the run
  std::string out;  // standard output
  std::string err;  // standard error
};

// The path of `name` in the build tree's bin/, where the programs and the
// modules they load are built.
std::string BuiltFile(std::string_view name);

// Runs `commandLine` with bash in the current directory, with `input` as its
// standard input, and waits for it. The streams go to files of their own
// outside the current directory, so a test that lists or locks that
// directory sees nothing of the runner's, and a run that prints a lot
// cannot stall on a full pipe.
ProgramRun RunCommandLine(const std::string& commandLine, std::string_view input = {});

// Runs the build's program `name` with `arguments` (shell words), as RunCommandLine.
ProgramRun RunProgram(std::string_view name, const std::string& arguments, std::string_view input = {});

}  // namespace cutweave::testing
