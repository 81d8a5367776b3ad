// Cutweave's optional arguments for alignment by time: bytime and the clips' timestamp files.
#include <gtest/gtest.h>

#include <string>

#include "tests/plugin/plugin_fixture.h"
#include "tests/support/exception_message.h"

namespace cutweave::testing {
namespace {

// Checks that scenes of two clips with different frame rates pair up by duration once bytime is
// set or a timestamp file is given. The fixture writes two scene lists, the tests pass them along
// with 23.976 and 29.97 fps clips, and the result is read back from the report and the frame
// stamps. A later call overwrites the report, so each is read right after the call it belongs to.
PClip RatePattern(int id, unsigned numerator, unsigned denominator) {
  return MakePatternClip(
      PatternFormat{.width = 64, .height = 48, .fps_numerator = numerator, .fps_denominator = denominator}, id);
}

class CutweaveByTime : public CutweaveTest {
 protected:
  void SetUp() override {
    CutweaveTest::SetUp();
    // 23.976 fps scenes of 100, 120 and 80 frames; the 29.97 fps version lacks the second.
    WriteWholeFile("film.txt", "300 0 100 220\n");
    WriteWholeFile("tv.txt", "225 0 125\n");
  }
};

TEST_F(CutweaveByTime, AlignsByTheClipsRatesAndServesTheirOwnFrames) {
  const PClip film = RatePattern(1, 24000, 1001);
  const PClip tv = RatePattern(2, 30000, 1001);
  const PClip byTime = Cutweave("film.txt", "tv.txt", film, tv, {{"bytime", true}});
  EXPECT_EQ(ReadReport(), "0...99\t0...124\t25\n100...219\t\t\n220...299\t125...224\t-75\n");
  // Three report rows give eight output frames each. Frame 3 is the last of the first clip's four
  // in row one, 7 the last of the second clip's four, and 20 = 16 + 4 starts the second clip's
  // part of row three.
  ASSERT_EQ(byTime->GetVideoInfo().num_frames, 24);
  EXPECT_EQ(StampOf(byTime->GetFrame(3, &env_)), (FrameStamp{99, 1}));
  EXPECT_EQ(StampOf(byTime->GetFrame(7, &env_)), (FrameStamp{124, 2}));
  EXPECT_EQ(StampOf(byTime->GetFrame(20, &env_)), (FrameStamp{125, 2}));

  // bytime=false, or no such argument, aligns by frames.
  const std::string byFrames = (Cutweave("film.txt", "tv.txt", film, tv), ReadReport());
  // By frames, 100 against 125 differs by 25 and costs 625, far more than two skips at 20, so the
  // first row above cannot come out.
  EXPECT_NE(byFrames, "0...99\t0...124\t25\n100...219\t\t\n220...299\t125...224\t-75\n");
  static_cast<void>(Cutweave("film.txt", "tv.txt", film, tv, {{"bytime", false}}));
  EXPECT_EQ(ReadReport(), byFrames);
}

TEST_F(CutweaveByTime, ATimestampFileStandsForItsClipsRate) {
  const PClip film = RatePattern(1, 24000, 1001);
  const PClip tv = RatePattern(2, 30000, 1001);
  WriteWholeFile("tv-times.txt", "# timestamp format v1\nAssume 30000/1001\n");
  // No bytime is passed: the timestamp file is enough to align by time.
  static_cast<void>(Cutweave("film.txt", "tv.txt", film, Pattern(2), {{"secondtimestamps", "tv-times.txt"}}));
  EXPECT_EQ(ReadReport(), "0...99\t0...124\t25\n100...219\t\t\n220...299\t125...224\t-75\n");

  // Two times cover frames 0 and 1, while film.txt starts a scene at 100.
  WriteWholeFile("short.txt", "# timestamp format v2\n0\n41.708\n");
  EXPECT_EQ(MessageOf<AvisynthError>([&] { Cutweave("film.txt", "tv.txt", film, tv, {{"firsttimestamps", "short.txt"}}); }),
            "Cutweave: The timestamps of \"short.txt\" cover frames 0 to 1, but its scene list names frame 100.");
  EXPECT_EQ(MessageOf<AvisynthError>([&] { Cutweave("film.txt", "tv.txt", film, tv, {{"secondtimestamps", "none.txt"}}); }),
            "Cutweave: Cannot open the timestamp file \"none.txt\".");
}

}  // namespace
}  // namespace cutweave::testing
