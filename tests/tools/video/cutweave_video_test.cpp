// The cutweave program on two video files: the comparison clip's frames are the planned samples of each file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/frame_stamp.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_video.h"

namespace cutweave::testing {
namespace {

// Runs the cutweave program on two generated videos and judges it from outside, by exit status,
// error text and output files. The fixture encodes both videos with numbered frames and writes a
// scene list for each before every test. ReadY4m then turns the program's output back into frame
// numbers, so a test can compare which source frames were shown without comparing pixels. The
// failing runs check the error text and, for a refused clip size, that no output was left behind.
ProgramRun RunCutweave(const std::string& arguments) { return RunProgram("cutweave", arguments); }

// The stamps of a Y4M stream's frames, and its header line.
struct Stream {
  std::string header;
  std::vector<int> stamps;  // -1 for a frame without a readable stamp
};

Stream ReadY4m(const std::string& bytes, int width, int height) {
  Stream stream;
  const std::size_t headerEnd = bytes.find('\n');
  stream.header = bytes.substr(0, headerEnd);
  const std::size_t luma = static_cast<std::size_t>(width * height);
  // Each frame is the six bytes "FRAME\n", the luma plane and two quarter-size chroma planes: 6 +
  // 19200 + 9600 = 28806 bytes at 160 x 120.
  const std::size_t frameBytes = 6 + luma + 2 * luma / 4;
  // An incomplete frame at the end is not read, so it shows up as a missing stamp.
  for (std::size_t at = headerEnd + 1; at + frameBytes <= bytes.size(); at += frameBytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data() + at + 6);
    // Rows in the stream have no padding, so the width is also the pitch.
    stream.stamps.push_back(ReadFrameStamp(data, width, width, height).value_or(-1));
  }
  return stream;
}

class CutweaveWithVideoFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    TestVideoOptions first;
    first.width = 160;
    first.height = 120;
    first.frameCount = 130;
    first.keyframeInterval = 25;
    EncodeTestVideo("first.mkv", first, StampedPainter());
    // Starting from a copy keeps the frame count equal, so frame n carries the same stamp in both
    // files although size, codec and keyframe spacing differ.
    TestVideoOptions second = first;
    second.width = 320;
    second.height = 240;
    second.codec = "mpeg4";
    second.keyframeInterval = 40;
    EncodeTestVideo("second.mp4", second, StampedPainter());
    // The same scene lengths on both sides: every row is a match.
    WriteWholeFile("first.txt", "130 0 50 100\n");
    WriteWholeFile("second.txt", "130 0 50 100\n");
  }

  ScratchDirectory scratch_;
};

TEST_F(CutweaveWithVideoFiles, ShowsTheSampledFramesOfBothFilesAtTheFirstFilesSize) {
  const ProgramRun outcome =
      RunCutweave("first.txt second.txt --first-clip first.mkv --second-clip second.mp4 --y4m out.y4m --quiet");
  // Stops here on failure, since the output file read below may then not exist.
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const Stream stream = ReadY4m(ReadWholeFile("out.y4m"), 160, 120);
  EXPECT_THAT(stream.header, ::testing::StartsWith("YUV4MPEG2 W160 H120 F25:1 "));
  // Four samples of each scene [s, t): s + (t - s - 1) * e / 3, first side then second.
  std::vector<int> expected;
  // Integer division rounds down: [0, 50) gives 0, 16, 32, 49 and [100, 130) gives 100, 109, 119,
  // 129. With both sides, the three scenes make 24 stamps.
  for (const auto& [s, t] : {std::pair{0, 50}, std::pair{50, 100}, std::pair{100, 130}}) {
    for (int side = 0; side < 2; ++side) {
      for (int e = 0; e < 4; ++e) expected.push_back(s + (t - s - 1) * e / 3);
    }
  }
  EXPECT_EQ(stream.stamps, expected);
}

TEST_F(CutweaveWithVideoFiles, ANativeSizeSecondClipIsRefusedBeforeAnyOutput) {
  const ProgramRun outcome = RunCutweave(
      "first.txt second.txt --first-clip first.mkv --second-clip second.mp4 --second-clip-size native --y4m out.y4m");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, ::testing::HasSubstr("cutweave: The second clip's frames are 320 x 240 YV12"));
  // Neither the text result nor the video may exist, which shows that the sizes were checked
  // before anything was written.
  EXPECT_FALSE(std::filesystem::exists("cutweave.txt"));
  EXPECT_FALSE(std::filesystem::exists("out.y4m"));
}

TEST_F(CutweaveWithVideoFiles, AFileThatCannotBeOpenedIsAOneLineErrorWithStatus1) {
  struct Case {
    std::string arguments;
    std::string message;
  };
  const std::vector<Case> cases{
      {"--first-clip missing.mkv", "cutweave: Cannot open video file \"missing.mkv\": No such file or directory.\n"},
      {"--second-clip first.txt",
       "cutweave: Cannot open video file \"first.txt\": Invalid data found when processing input.\n"},
      {"--first-clip first.mkv#1", "cutweave: \"first.mkv\" has no stream 1 (it has 1, numbered from 0).\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun outcome = RunCutweave("first.txt second.txt " + c.arguments);
    EXPECT_EQ(outcome.status, 1) << c.arguments;
    // The whole error output is compared, so an additional line fails the test as well.
    EXPECT_EQ(outcome.err, c.message);
  }
}

}  // namespace
}  // namespace cutweave::testing
