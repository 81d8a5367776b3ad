// Exact frame times from rates, rate ranges, timestamps and timestamp files, and their rounding to frames of a unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cutweave/frame_timing.h"
#include "cutweave/timestamp_file.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

using testing::ScratchDirectory;
using testing::WriteWholeFile;

// Pins the timing arithmetic to exact fractions, so that no expected value needs a tolerance.
// Frame times come from FrameTiming, built directly or by ReadTimestampFile, and InUnits then
// rounds such a time to a whole number of units. ParseRate is checked apart, on text alone. Input
// that cannot be timed must raise TimingError, whether it is a frame out of range, a time too
// large or a malformed file.
TEST(FrameTimingTest, RatesRangesAndTimestampsGiveExactStarts) {
  const FrameTiming ntsc = FrameTiming::ConstantRate(30000, 1001);
  EXPECT_EQ(ntsc.Start(30, "x"), MakeSeconds(1001, 1000));
  // A constant rate extends below frame 0, unlike the timestamps further down, which refuse -1.
  EXPECT_EQ(ntsc.Start(-3, "x"), MakeSeconds(-3003, 30000));
  EXPECT_EQ(ntsc.NominalFrameDuration(), MakeSeconds(1001, 30000));

  // Frames 0-9 at 25, 10-19 at 50, then 25 again.
  const FrameTiming ranges = FrameTiming::Ranges(MakeSeconds(1, 25), {{10, 19, MakeSeconds(1, 50)}});
  EXPECT_EQ(ranges.Start(10, "x"), MakeSeconds(2, 5));
  EXPECT_EQ(ranges.Start(15, "x"), MakeSeconds(1, 2));
  // The range includes both its ends, so frame 20 starts at 10/25 + 10/50 = 3/5, and two more
  // frames at 25 give 17/25.
  EXPECT_EQ(ranges.Start(22, "x"), MakeSeconds(17, 25));

  // Every third frame of 24000/1001 dropped: durations alternate 1001 and 2002 ticks of 1/24000 s.
  const FrameTiming dropped = FrameTiming::Timestamps({0, 1001, 3003, 4004, 6006}, MakeSeconds(1, 24000));
  EXPECT_EQ(dropped.Start(3, "x"), MakeSeconds(4004, 24000));
  // Frame 5 is the end of the last frame: 6006 plus the preceding duration, 6006 - 4004 = 2002,
  // gives 8008.
  EXPECT_EQ(dropped.Start(5, "x"), MakeSeconds(8008, 24000)) << "the last frame lasts as long as the one before";
  // Bounds count the five starts and the final end, so 5 is the last index Start takes and 6
  // throws.
  EXPECT_EQ(dropped.CoveredBounds(), 6);
  // The nominal duration is the mean of the four known intervals, 6006 / 4 ticks, not the
  // commonest one.
  EXPECT_EQ(dropped.NominalFrameDuration(), MakeSeconds(6006, 4 * 24000));
  EXPECT_THROW(dropped.Start(6, "the second clip"), TimingError);
  EXPECT_THROW(dropped.Start(-1, "the second clip"), TimingError);
}

TEST(FrameTimingTest, RoundsOnceToTheNearestUnitHalvesUp) {
  const ExactSeconds unit = MakeSeconds(1001, 24000);
  struct Case {
    ExactSeconds time;
    std::int32_t units;
  };
  // The 1001 cancels against the unit's: a frame of 30000/1001 is 0.8 units, so seven of them
  // before zero are -5.6, and a 48000 denominator gives half units.
  const Case cases[] = {
      {MakeSeconds(0, 1), 0},
      {MakeSeconds(1001 * 5, 30000), 4},       // five 29.97 frames are four 23.976 frames
      {MakeSeconds(1001 * 6, 30000), 5},       // 4.8 rounds up
      {MakeSeconds(1001 * 3, 48000), 2},       // exactly 1.5 rounds up
      {MakeSeconds(-1001 * 3, 48000), -1},     // and -1.5 up too
      {MakeSeconds(-1001 * 7, 30000), -6},     // -5.6
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InUnits(c.time, unit, "x"), c.units) << c.time.numerator << "/" << c.time.denominator;
  }
  // The quotient is far beyond the 32-bit result, so it must throw rather than wrap.
  EXPECT_THROW(InUnits(MakeSeconds(std::numeric_limits<std::int64_t>::max(), 1), unit, "x"), TimingError);
}

TEST(FrameTimingTest, ParsesRatesAsExactFractions) {
  struct Case {
    std::string text;
    bool valid;
    std::int64_t numerator, denominator;
  };
  // Fractions come back in lowest terms: 23.976 is 23976/1000, which divided by 8 is 2997/125.
  // Signs, a bare trailing point and ten decimals are refused.
  const Case cases[] = {
      {"25", true, 25, 1},          {"24000/1001", true, 24000, 1001}, {"23.976", true, 2997, 125},
      {"50/2", true, 25, 1},        {"0", false, 0, 0},                {"25/0", false, 0, 0},
      {"-25", false, 0, 0},         {"+25", false, 0, 0},              {"25.", false, 0, 0},
      {"1.0000000001", false, 0, 0}, {"abc", false, 0, 0},             {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::int64_t numerator = 0, denominator = 0;
    EXPECT_EQ(ParseRate(c.text, numerator, denominator), c.valid) << c.text;
    // The outputs are compared for accepted text alone; what a refusal leaves in them is not
    // pinned.
    if (c.valid) {
      EXPECT_EQ(std::vector({numerator, denominator}), std::vector({c.numerator, c.denominator})) << c.text;
    }
  }
}

TEST(TimestampFileTest, ReadsV1AndV2AsMkvmergeWritesThem) {
  const ScratchDirectory scratch;
  // One file combines a byte order mark, the "timecode" spelling, CRLF line ends, a comment and a
  // blank line, none of which may disturb the parse.
  WriteWholeFile("v1.txt", "\xEF\xBB\xBF# timecode format v1\r\nAssume 25\r\n# a comment\r\n\r\n10,19,50.0\r\n");
  const FrameTiming v1 = ReadTimestampFile("v1.txt");
  EXPECT_EQ(v1.Start(20, "x"), MakeSeconds(3, 5));
  // The nominal duration follows the Assume rate, even though the range runs at 50.
  EXPECT_EQ(v1.NominalFrameDuration(), MakeSeconds(1, 25));

  WriteWholeFile("v1-exact.txt", "# timestamp format v1\nassume 24000/1001\n");
  EXPECT_EQ(ReadTimestampFile("v1-exact.txt").Start(24, "x"), MakeSeconds(1001, 1000));

  WriteWholeFile("v2.txt", "# timestamp format v2\n0\n41.708\n125.125\n166.833\n");
  const FrameTiming v2 = ReadTimestampFile("v2.txt");
  // Milliseconds keep their decimals exactly: 125.125 ms is 125125 millionths of a second.
  EXPECT_EQ(v2.Start(2, "x"), MakeSeconds(125125, 1000000));
  EXPECT_EQ(v2.CoveredBounds(), 5);
}

TEST(TimestampFileTest, NamesTheFileAndLineAtFault) {
  const ScratchDirectory scratch;
  struct Case {
    std::string content;
    std::string expected;
  };
  const Case cases[] = {
      {"0\n40\n", "does not begin with \"# timestamp format v1\""},
      {"# timestamp format v4\n0\n40\n", "does not begin with"},
      {"# timestamp format v1\n10,19,50\n", "no \"Assume RATE\" line"},
      {"# timestamp format v1\nAssume 0\n", "Line 2 of the timestamp file \"bad.txt\", \"Assume 0\""},
      {"# timestamp format v1\nAssume 25\n10;19;50\n", "is not FIRST,LAST,RATE"},
      {"# timestamp format v1\nAssume 25\n19,10,50\n", "overlaps"},
      {"# timestamp format v1\nAssume 25\n0,19,50\n10,29,50\n", "overlaps"},
      {"# timestamp format v2\n0\n40\nforty\n", "Line 4 of the timestamp file \"bad.txt\", \"forty\""},
      {"# timestamp format v2\n0\n-40\n", "is not a time in milliseconds"},
      {"# timestamp format v2\n0\n", "fewer than two frames"},
      {"# timestamp format v2\n0\n99999999999999999999\n", "is not a time"},
      // Scenes of no or negative duration otherwise.
      {"# timestamp format v2\n0\n40\n40\n", "Line 4 of the timestamp file \"bad.txt\", \"40\", is not later than"},
      {"# timestamp format v2\n0\n80\n\n40.5\n", "Line 5 of the timestamp file \"bad.txt\", \"40.5\", is not later than"},
      {"# timestamp format v2\n0\n" + std::string(std::size_t{1} << 20, '4') + "0\n",
       "Line 3 of the timestamp file \"bad.txt\" is longer than 1024 KiB"},
  };
  for (const Case& c : cases) {
    WriteWholeFile("bad.txt", c.content);
    try {
      ReadTimestampFile("bad.txt");
      ADD_FAILURE() << c.content;
    } catch (const TimingError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("bad.txt"), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(ReadTimestampFile("missing.txt"), TimingError);
  // An endless stream fails as soon as it passes a limit.
  EXPECT_THROW(ReadTimestampFile("/dev/zero"), TimingError);
}

}  // namespace
}  // namespace cutweave
