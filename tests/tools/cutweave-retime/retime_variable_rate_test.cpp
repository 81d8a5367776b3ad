// Subtitles moved by seconds: onto and from a variable-rate clip by its timestamps, not its mean rate, and between versions aligned by duration.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_data.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

const fs::path RealClips = testing::TestDataPath("testdata/real/pyscenedetect/goldeneye");

// The exit status of the build's `program` run with `arguments`, and its standard error in `err` when asked.
int RunTool(const std::string& program, const std::string& arguments, std::string* err = nullptr) {
  const testing::ProgramRun run = testing::RunProgram(program, arguments);
  if (err != nullptr) *err = run.err;
  return run.status;
}

std::string Cue(int number, const std::string& start, const std::string& end, const std::string& text) {
  return std::to_string(number) + "\n00:00:" + start + " --> 00:00:" + end + "\n" + text + "\n\n";
}

// A 25 fps film of scenes A (0-4 s), B (4-7 s) and C (7-12 s), against a
// broadcast timed by a v2 timestamp file: a one-second ident of 40 ms frames,
// A in 50 frames of 80 ms (1-5 s), no B, C in 100 frames of 50 ms (5-10 s).
// By time A moves by +1 s and C by -2 s; by the broadcast's mean rate (about
// 57 ms a frame) the frames of either would land up to seconds away.
class RetimeOntoVariableRate : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile("film.txt", "300 0 100 175\n");
    WriteWholeFile("broadcast.txt", "175 0 25 75\n");
    std::string times = "# timestamp format v2\n";
    for (int frame = 0; frame < 175; ++frame) {
      const int ms = frame < 25 ? frame * 40 : frame < 75 ? 1000 + (frame - 25) * 80 : 5000 + (frame - 75) * 50;
      times += std::to_string(ms) + "\n";
    }
    WriteWholeFile("broadcast-times.txt", times);
    std::string err;
    ASSERT_EQ(RunTool("cutweave", "film.txt broadcast.txt --quiet --align-by time --first-fps 25 --second-timestamps "
                                  "broadcast-times.txt --map map.json",
                      &err),
              0)
        << err;
  }
  testing::ScratchDirectory scratch_;
};

TEST_F(RetimeOntoVariableRate, LandsEachEventByItsScenesStartInSeconds) {
  struct Case {
    std::string from;
    std::string in;
    std::string expected;
    std::string summary;
  };
  const Case cases[] = {
      {"first",
       Cue(1, "02,000", "03,000", "In A") + Cue(2, "03,500", "04,500", "Across the cut from A to B") +
           Cue(3, "05,000", "06,000", "In B, which the broadcast lacks") +
           Cue(4, "07,000", "08,000", "On the first frame of C") + Cue(5, "11,000", "11,900", "Near the end"),
       Cue(1, "03,000", "04,000", "In A") + Cue(2, "04,500", "05,500", "Across the cut from A to B") +
           Cue(3, "05,000", "06,000", "On the first frame of C") + Cue(4, "09,000", "09,900", "Near the end"),
       "cutweave-retime: moved 4 events onto the second version's timing (2 by -2.000 s, 2 by +1.000 s); dropped 1 "
       "in scenes the second version lacks.\n"},
      {"second",
       Cue(1, "00,500", "00,900", "In the ident") + Cue(2, "01,000", "02,000", "On the first frame of A") +
           Cue(3, "06,040", "07,000", "In C"),
       Cue(1, "00,000", "01,000", "On the first frame of A") + Cue(2, "08,040", "09,000", "In C"),
       "cutweave-retime: moved 2 events onto the first version's timing (1 by -1.000 s, 1 by +2.000 s); dropped 1 "
       "in scenes the first version lacks.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + c.from);
    WriteWholeFile("in.srt", c.in);
    std::string err;
    ASSERT_EQ(RunTool("cutweave-retime", "--map map.json --from " + c.from + " in.srt out.srt", &err), 0) << err;
    EXPECT_EQ(ReadWholeFile("out.srt"), c.expected);
    EXPECT_EQ(err, c.summary);
  }
}

// A 29.97 fps broadcast made from a 23.976 fps film by 3:2 pulldown, aligned
// by duration: its scenes of 125 frames last as long as the film's of 100,
// so an event half a second into a scene is half a second into it on the
// other side too, not 0.63 s in as its 15 frames counted as the film's would say.
TEST(RetimeAlignedByDuration, MovesEachEventByItsScenesStartInSeconds) {
  testing::ScratchDirectory scratch;
  WriteWholeFile("film.txt", "400 0 100 220 300\n");
  WriteWholeFile("tv.txt", "350 0 125 225\n");
  std::string err;
  ASSERT_EQ(RunTool("cutweave", "film.txt tv.txt --quiet --align-by time --first-fps 24000/1001 --second-fps "
                                "30000/1001 --map map.json",
                    &err),
            0)
      << err;
  // Film frame 220 starts at 9.175833 s and broadcast frame 125 at 4.170833 s:
  // the third scene moves by -5.005 s; the first by nothing.
  WriteWholeFile("tv.srt", Cue(1, "01,500", "02,500", "In the first scene") + Cue(2, "05,000", "06,000", "In the third"));
  ASSERT_EQ(RunTool("cutweave-retime", "--map map.json tv.srt film.srt", &err), 0) << err;
  EXPECT_EQ(ReadWholeFile("film.srt"),
            Cue(1, "01,500", "02,500", "In the first scene") + Cue(2, "10,005", "11,005", "In the third"));
  EXPECT_EQ(err, "cutweave-retime: moved 2 events onto the first version's timing (1 by +0.000 s, 1 by +5.005 s); "
                 "dropped 0 in scenes the first version lacks.\n");
}

// The real pair of a constant 23.976 fps encode and the same footage with
// every third frame dropped: each scene starts at the same time in both, so
// subtitles moved onto the variable-rate encode keep their times, where its
// mean rate of about 16 fps would have moved them by seconds.
TEST(RetimeOntoRealVariableRate, KeepsTheTimesOfFootageThatOnlyLostFrames) {
  const fs::path cfr = RealClips / "goldeneye-10s-cfr-rot90.mp4";
  const fs::path vfr = RealClips / "goldeneye-10s-vfr-drop3.mp4";
  if (!fs::exists(cfr) || !fs::exists(vfr)) GTEST_SKIP() << testing::MissingTestData(fs::exists(cfr) ? vfr : cfr);
  testing::ScratchDirectory scratch;
  WriteWholeFile("cfr.txt", "240 0 90 210\n");
  WriteWholeFile("vfr.txt", "160 0 60 140\n");
  std::string err;
  ASSERT_EQ(RunTool("cutweave", "cfr.txt vfr.txt --quiet --align-by time --first-clip " + cfr.string() +
                                    " --second-clip " + vfr.string() + " --map map.json",
                    &err),
            0)
      << err;
  const std::string subtitles = Cue(1, "01,000", "02,000", "In the first scene") +
                                Cue(2, "05,000", "06,500", "In the second scene") +
                                Cue(3, "09,000", "09,900", "In the third scene");
  WriteWholeFile("cfr.srt", subtitles);
  ASSERT_EQ(RunTool("cutweave-retime", "--map map.json --from first cfr.srt vfr.srt", &err), 0) << err;
  EXPECT_EQ(ReadWholeFile("vfr.srt"), subtitles);
  EXPECT_EQ(err, "cutweave-retime: moved 3 events onto the second version's timing (3 by +0.000 s); dropped 0 in "
                 "scenes the second version lacks.\n");
}

}  // namespace
}  // namespace cutweave
