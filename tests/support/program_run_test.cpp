// The test runner of command lines: each stream apart, the exit status, and nothing left in the current directory.
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_directory.h"

namespace cutweave::testing {
namespace {

TEST(ProgramRun, GivesEachStreamAndTheExitStatus) {
  const ScratchDirectory scratch;
  const ProgramRun run = RunCommandLine("tr a-z A-Z; echo to-err >&2; exit 3", "given input\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "GIVEN INPUT\n");
  EXPECT_EQ(run.err, "to-err\n");
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));

  EXPECT_EQ(RunCommandLine("cat").out, "") << "standard input is empty unless given";
  EXPECT_EQ(RunCommandLine("kill -KILL $$").status, -1) << "a run ended by a signal has no exit status";
  EXPECT_EQ(RunCommandLine("head -c 300000 /dev/zero").out.size(), 300000u);
}

}  // namespace
}  // namespace cutweave::testing
