// convert on the frame output of the real ffprobe, for videos that the test encodes with keyframes at known frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/tools/cutweave-scenes/run_tool.h"
#include "tools/cutweave-scenes/messages.h"

namespace cutweave::scenes {
namespace {

using cutweave::testing::ReadWholeFile;
using cutweave::testing::RunCommandLine;
using cutweave::testing::ScratchDirectory;
using cutweave::testing::WriteWholeFile;

// The FFmpeg program's errors of the latest run, for failure messages.
std::string ffmpegErrors;

bool RunFfmpegProgram(const std::string& program, const std::string& arguments) {
  const ProgramRun run = RunCommandLine(program + " -v error " + arguments);
  ffmpegErrors = run.err;
  return run.status == 0;
}

bool Encode(const std::string& arguments) { return RunFfmpegProgram("ffmpeg", "-nostdin -y " + arguments); }

// ffprobe's frames of `video` in the form that `options` ask for, written to `output`.
bool Probe(const std::string& options, const std::string& video, const std::string& output) {
  return RunFfmpegProgram("ffprobe", options + " " + video + " >" + output);
}

// 120 frames at 25 fps; with the sound, its stream as long.
constexpr const char* kPictures = "-f lavfi -i testsrc2=size=160x96:rate=25 -frames:v 120 -pix_fmt yuv420p";
constexpr const char* kPicturesAndSound =
    "-f lavfi -i testsrc2=size=160x96:rate=25 -f lavfi -i sine=frequency=440:sample_rate=8000 "
    "-frames:v 120 -pix_fmt yuv420p -t 4.8 -c:a aac";

// The forms that docs/cutweave-scenes.md names, each with its whole frame sections and with two entries only.
const std::vector<std::string> kForms = {
    "-show_frames",
    "-show_frames -of compact",
    "-show_frames -of json",
    "-show_frames -show_packets -of json",
    "-show_entries frame=key_frame,pict_type",
    "-show_entries frame=key_frame,pict_type -of compact",
    "-show_entries frame=key_frame,pict_type -of csv",
    "-show_entries frame=media_type,key_frame,pict_type -of csv",
    "-show_entries frame=key_frame,pict_type -of json",
    "-select_streams v:0 -show_entries frame=key_frame,pict_type -of compact=nk=1",
    "-show_entries frame=pict_type -of csv",
};

struct EncodeCase {
  const char* name;
  std::string video;
  std::string encoding;
  std::string sceneList;
  bool fixedInterval;  // the keyframes come at a fixed interval, and convert warns of it
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class FfprobeOutputTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(FfprobeOutputTest, EveryFormGivesTheKeyframes) {
  const ScratchDirectory scratch;
  const EncodeCase& c = GetParam();
  if (!Probe("-version", "", "version.txt")) GTEST_SKIP() << "no ffprobe program";
  ASSERT_TRUE(Encode(c.encoding + " " + c.video)) << ffmpegErrors;
  for (const std::string& form : kForms) {
    SCOPED_TRACE(form);
    ASSERT_TRUE(Probe(form, c.video, "frames.txt")) << ffmpegErrors;
    const ProgramRun run = RunScenes("convert frames.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.sceneList);
    const std::string warning = c.fixedInterval ? FfprobeKeyframeIntervalWarning("frames.txt", 12) : "";
    EXPECT_EQ(run.err, c.fixedInterval ? "cutweave-scenes: warning: " + warning + "\n" : "");
  }
  // The frames ffprobe prints are those of a clip over the video: --video agrees with their count.
  const ProgramRun checked = RunScenes("convert frames.txt --video " + c.video);
  if (checked.err.find(VideoUnavailableMessage()) != std::string::npos) return;
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out, c.sceneList);
}

INSTANTIATE_TEST_SUITE_P(
    Encodes, FfprobeOutputTest,
    ::testing::Values(
        // Keyframes at the cuts only, with B frames and a sound stream between the frames.
        EncodeCase{"KeyframesAtCuts", "cuts.mkv",
                   std::string(kPicturesAndSound) +
                       " -c:v libx264 -g 1000 -sc_threshold 0 -force_key_frames 'expr:eq(n,23)+eq(n,51)+eq(n,80)+eq(n,97)'",
                   "120\n0\n23\n51\n80\n97\n", false},
        EncodeCase{"H264FixedGop", "gop.mp4", std::string(kPictures) + " -c:v libx264 -g 12 -sc_threshold 0",
                   "120\n0\n12\n24\n36\n48\n60\n72\n84\n96\n108\n", true},
        // MPEG-2 with two B frames: the decoder returns the frames in presentation order. The last
        // frame has no later reference and is coded as an I frame.
        EncodeCase{"Mpeg2FixedGop", "gop.mpg", std::string(kPictures) + " -c:v mpeg2video -g 12 -bf 2",
                   "120\n0\n12\n24\n36\n48\n60\n72\n84\n96\n108\n119\n", true}),
    [](const auto& test) { return std::string(test.param.name); });

class FfprobeVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Probe("-version", "", "version.txt")) GTEST_SKIP() << "no ffprobe program";
    ASSERT_TRUE(Encode(std::string(kPictures) +
                       " -c:v libx264 -g 1000 -sc_threshold 0 -force_key_frames 'expr:eq(n,40)' cut.mkv"))
        << ffmpegErrors;
  }

  const ScratchDirectory scratch_;
};

// A second, shorter video stream (as a cover picture is one) is left out, and said so.
TEST_F(FfprobeVideoTest, ReadsTheVideoStreamWithTheMostFrames) {
  ASSERT_TRUE(Encode("-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 30 -c:v libx264 short.mkv"));
  ASSERT_TRUE(Encode("-i short.mkv -i cut.mkv -map 0:v -map 1:v -c copy two.mkv")) << ffmpegErrors;
  ASSERT_TRUE(Probe("-show_entries frame=media_type,stream_index,key_frame,pict_type -of compact", "two.mkv",
                    "frames.txt"));
  const ProgramRun run = RunScenes("convert frames.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "120\n0\n40\n");
  EXPECT_EQ(run.err, "cutweave-scenes: warning: " + OtherVideoStreamsWarning("frames.txt", 2, 1) + "\n");
}

// Output cut short, as when ffprobe is stopped, or without the keys that tell its values apart, is refused.
TEST_F(FfprobeVideoTest, RefusesOutputThatCannotBeReadWhole) {
  struct Case {
    std::string form;
    std::string message;  // a part of the error
  };
  const std::vector<Case> cases = {
      {"-show_frames", "\"frames.txt\" ends inside the [FRAME] section of line "},
      {"-show_frames -of json", "the JSON is damaged or cut short here"},
      {"-show_frames -of csv", "\"frames.txt\", line 1: expected the values of -show_entries"},
      {"-show_entries frame=key_frame -of compact", "show neither pict_type nor media_type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    ASSERT_TRUE(Probe(c.form, "cut.mkv", "whole.txt"));
    std::string output = ReadWholeFile("whole.txt");
    // Cut within a frame's entries, away from any line end.
    if (c.form.find("-of csv") == std::string::npos && c.form.find("compact") == std::string::npos) {
      output.resize(output.find("pict_type", output.size() / 2));
    }
    WriteWholeFile("frames.txt", output);
    const ProgramRun run = RunScenes("convert frames.txt");
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace cutweave::scenes
