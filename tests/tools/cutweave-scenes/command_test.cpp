// The cutweave-scenes command line: where the list goes, what reaches standard error, and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/tools/cutweave-scenes/run_tool.h"
#include "tools/cutweave-scenes/input_format.h"
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/video.h"

namespace cutweave::scenes {
namespace {

using cutweave::testing::ReadWholeFile;
using cutweave::testing::ScratchDirectory;
using cutweave::testing::WriteWholeFile;

// Both numbers of a row are inclusive, so the last end, 239, gives 240 frames and --frames is not
// needed.
TEST(CommandTest, ConvertWritesToStandardOutputByDefault) {
  const ScratchDirectory scratch;
  WriteWholeFile("scenes.txt", "0 89\n90 209\n210 239\n");
  const ProgramRun run = RunScenes("convert scenes.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "240\n0\n90\n210\n");
  EXPECT_EQ(run.err, "");
}

TEST(CommandTest, ConvertWritesTheFileNamedByOutputAndWarnsOnStandardError) {
  const ScratchDirectory scratch;
  WriteWholeFile("cuts.txt", "50\n300\n");
  // The old content is longer than the new list, so an overwrite that did not empty the file first
  // would leave a tail and fail the comparison.
  WriteWholeFile("list.txt", "an older, longer file\n\n\n\n");
  const ProgramRun run = RunScenes("convert cuts.txt --frames 200 -o list.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadWholeFile("list.txt"), "200\n0\n50\n");
  // With 200 frames the last one is 199, so the cut at 300 is dropped with a warning, and the run
  // still succeeds.
  EXPECT_EQ(run.err, "cutweave-scenes: warning: " + CutsDroppedWarning(1, 300, 200) + "\n");
}

TEST(CommandTest, FailsWithTheMessageAndWritesNothing) {
  const ScratchDirectory scratch;
  WriteWholeFile("cuts.txt", "0\n50\n");
  const ProgramRun run = RunScenes("convert cuts.txt -o list.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cutweave-scenes: " + MissingFrameCountMessage("cuts.txt", "plain list of cut frames") + "\n");
  // Cut positions do not tell where the last scene ends, so the run fails without --frames, and
  // not even an empty output file may remain.
  EXPECT_FALSE(std::filesystem::exists("list.txt"));
}

TEST(CommandTest, NamesAMissingInput) {
  const ScratchDirectory scratch;
  const ProgramRun run = RunScenes("convert absent.txt --frames 10");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cutweave-scenes: " + CannotReadMessage("absent.txt", "No such file or directory") + "\n");
}

TEST(CommandTest, RejectsABadFrameRate) {
  const ScratchDirectory scratch;
  WriteWholeFile("dump.txt", "lavfi.scd.time=2\n");
  // A zero denominator ends with 1, as an unusable input does, not with the 2 of a usage error.
  const ProgramRun run = RunScenes("convert dump.txt --frames 100 --fps 25/0");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cutweave-scenes: " + InvalidFpsMessage("25/0") + "\n");
}

TEST(CommandTest, UsageErrorsExitWithTwo) {
  const ScratchDirectory scratch;
  EXPECT_EQ(RunScenes("").status, 2);
  EXPECT_EQ(RunScenes("convert x.txt --frames 0").status, 2);
  EXPECT_EQ(RunScenes("detect v.mp4 --threshold 101").status, 2);
  for (const char* length : {"0", "1.5", "0s", "-2", "2x", "s"}) {
    const ProgramRun run = RunScenes(std::string("detect v.mp4 --min-scene-len ") + length);
    EXPECT_EQ(run.status, 2) << length;
    EXPECT_NE(run.err.find("--min-scene-len"), std::string::npos) << run.err;
  }
  EXPECT_EQ(RunScenes("detect v.mp4 --pulldown maybe").status, 2);
  // Well-formed lengths get as far as the missing video.
  for (const char* length : {"12", "0.5s", "2s"}) {
    EXPECT_EQ(RunScenes(std::string("detect v.mp4 --pulldown off --min-scene-len ") + length).status, 1) << length;
  }
}

TEST(CommandTest, HelpGivesTheDefaultThresholdAndTheFormats) {
  const ScratchDirectory scratch;
  const ProgramRun detect = RunScenes("detect --help");
  EXPECT_EQ(detect.status, 0);
  EXPECT_NE(detect.out.find("(default 3,"), std::string::npos) << detect.out;
  EXPECT_NE(detect.out.find("(default 0.25s,"), std::string::npos) << detect.out;
  const ProgramRun convert = RunScenes("convert --help");
  for (const InputFormatInfo& info : InputFormats()) EXPECT_NE(convert.out.find(info.name), std::string::npos);
}

TEST(CommandTest, DetectNamesAVideoItCannotOpen) {
  const ScratchDirectory scratch;
  WriteWholeFile("not-a-video.mp4", "plain text");
  const ProgramRun run = RunScenes("detect not-a-video.mp4");
  EXPECT_EQ(run.status, 1);
  // Where video can be read, the reason after the colon is not compared; where it cannot, the
  // whole message is. The exit code is 1 either way.
  if (VideoSupported()) {
    EXPECT_TRUE(run.err.starts_with("cutweave-scenes: Cannot open video file \"not-a-video.mp4\": ")) << run.err;
  } else {
    EXPECT_EQ(run.err, "cutweave-scenes: " + VideoUnavailableMessage() + "\n");
  }
}

}  // namespace
}  // namespace cutweave::scenes
