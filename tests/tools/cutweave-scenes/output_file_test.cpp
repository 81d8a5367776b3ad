// Writing the scene list: a file is replaced whole or left as it was, and no temporary file stays behind.
#include "tools/cutweave-scenes/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/output/scratch_directory.h"
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {
namespace {

using cutweave::testing::ReadWholeFile;
using cutweave::testing::ScratchDirectory;
using cutweave::testing::WriteWholeFile;

std::size_t EntriesIn(const std::filesystem::path& directory) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
  return count;
}

TEST(WriteOutputTest, ReplacesALongerFileWholeAndLeavesNothingElse) {
  const ScratchDirectory scratch;
  WriteWholeFile("scenes.txt", "1000\n0\n100\n250\n600\n800\n");
  WriteOutput("scenes.txt", "20\n0\n10\n");
  EXPECT_EQ(ReadWholeFile("scenes.txt"), "20\n0\n10\n");
  EXPECT_EQ(EntriesIn(scratch.Path()), 1u);
}

TEST(WriteOutputTest, GivesTheNewFileTheUsualPermissions) {
  const ScratchDirectory scratch;
  WriteOutput("scenes.txt", "1\n0\n");
  const auto permissions = std::filesystem::status("scenes.txt").permissions();
  // mkstemp's private 0600 would hide the list from other users.
  EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST(WriteOutputTest, NamesTheFileWhenItsDirectoryIsMissing) {
  const ScratchDirectory scratch;
  try {
    WriteOutput("missing/scenes.txt", "1\n0\n");
    FAIL() << "no error";
  } catch (const ToolError& error) {
    EXPECT_EQ(std::string(error.what()), CannotWriteMessage("missing/scenes.txt", "No such file or directory"));
  }
  EXPECT_EQ(EntriesIn(scratch.Path()), 0u);
}

TEST(WriteOutputTest, LeavesTheOldFileWhenTheRenameFails) {
  const ScratchDirectory scratch;
  // A directory in the target's place makes the rename fail after the temporary file was written.
  std::filesystem::create_directory("scenes.txt");
  WriteWholeFile("scenes.txt/keep", "old");
  EXPECT_THROW(WriteOutput("scenes.txt", "1\n0\n"), ToolError);
  EXPECT_EQ(ReadWholeFile("scenes.txt/keep"), "old");
  EXPECT_EQ(EntriesIn(scratch.Path()), 1u);
}

}  // namespace
}  // namespace cutweave::scenes
