// Where an event's start falls among the scenes, how far it moves, and what a map must hold.
#include "tools/cutweave-retime/retime_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tools/cutweave-retime/event_mover.h"

namespace cutweave::retime {
namespace {

constexpr FrameRate Film{24000, 1001};

// A disc's scenes seen against a broadcast that opens with a 72-frame ident
// and lacks the disc's scene 540-610: the first two scenes move by 72 frames,
// the last one by 2, the missing one has no counterpart.
RetimeMap DiscOntoBroadcast(FrameRate broadcastRate = Film) {
  return RetimeMap({{0, 240, 72}, {240, 540, 312}, {540, 610, std::nullopt}, {610, 1020, 612}}, Film,
                   broadcastRate);
}

TEST(RetimeMap, PlacesAnEventInTheSceneShowingAtItsStart) {
  const RetimeMap map = DiscOntoBroadcast();
  struct Case {
    std::int64_t milliseconds;
    std::int64_t shift;
    bool matched;
    bool beyondEnd = false;
  };
  // Frame 240 starts at 10.01 s, frame 540 at 22.5225 s, frame 610 at 25.442083 s, frame 1020 at 42.5425 s.
  for (const Case& c : {Case{0, 72, true}, Case{10'009, 72, true}, Case{10'010, 72, true},
                        Case{22'521, 72, true}, Case{22'522, 72, false}, Case{25'441, 72, false},
                        Case{25'442, 2, true}, Case{-500, 72, true}, Case{42'542, 2, true},
                        Case{42'543, 2, true, true}, Case{3'600'000, 2, true, true}}) {
    const Placement placement = map.Place(c.milliseconds, 1000);
    EXPECT_EQ(placement.shift, c.shift) << c.milliseconds << " ms";
    EXPECT_EQ(placement.matched, c.matched) << c.milliseconds << " ms";
    EXPECT_EQ(placement.beyondEnd, c.beyondEnd) << c.milliseconds << " ms";
  }
}

TEST(RetimeMap, AStartRoundedDownToItsUnitJustBeforeACutBelongsAfterIt) {
  const RetimeMap map = DiscOntoBroadcast();
  // Frame 240 starts at 10.01 s exactly; frame 610 at 25.4420833 s, which
  // centiseconds write as 25.44 and milliseconds as 25.442.
  EXPECT_TRUE(map.Place(2544, 100).matched);
  EXPECT_FALSE(map.Place(2543, 100).matched);
  EXPECT_TRUE(map.Place(25'442, 1000).matched);
}

TEST(RetimeMap, MovesByTheFramesOfTheShiftAtEachClipsOwnRate) {
  EXPECT_EQ(DiscOntoBroadcast().Move(2000, 1000, {72, true}), 5003);
  EXPECT_EQ(DiscOntoBroadcast().Move(200, 100, {2, true}), 208);
  // Onto a 25 fps broadcast frame n of the film becomes frame n + 72, so a
  // time t becomes (t * 24000/1001 + 72) / 25 seconds.
  const RetimeMap faster = DiscOntoBroadcast({25, 1});
  EXPECT_EQ(faster.Move(10'010, 1000, {72, true}), 12'480);  // frame 240 -> frame 312
  EXPECT_EQ(faster.Move(0, 1000, {72, true}), 2880);
}

TEST(RetimeMap, AnUnmatchedSceneTakesTheNearestMatchedShiftBeforeElseAfter) {
  const RetimeMap map({{0, 10, std::nullopt}, {10, 20, 15}, {20, 30, std::nullopt}, {30, 40, 40}}, {25, 1},
                      {25, 1});
  EXPECT_EQ(map.Place(0, 1000).shift, 5);          // none before: the one after
  EXPECT_EQ(map.Place(20 * 40, 1000).shift, 5);    // the one before
  EXPECT_EQ(map.Place(30 * 40, 1000).shift, 10);
}

TEST(RetimeMap, HostileNumbersStayWithinRange) {
  const RetimeMap map({{INT32_MIN, INT32_MAX, INT32_MAX}}, {1, 1 << 30}, {1 << 30, 1});
  const Placement placement = map.Place(INT64_MAX, 1'000'000);
  for (const std::int64_t ticks : {INT64_MAX, INT64_MIN, std::int64_t{0}}) {
    const std::int64_t moved = map.Move(ticks, 1'000'000, placement);
    EXPECT_LE(moved, std::int64_t{1} << 40);
    EXPECT_GE(moved, -(std::int64_t{1} << 40));
  }
  EXPECT_THROW(RetimeMap({{0, 1, 0}}, {0, 1}, {25, 1}), std::invalid_argument);
  EXPECT_THROW(map.Place(0, 0), std::invalid_argument);
}

TEST(RetimeMapRead, TakesTheSidesTheSubtitlesComeFrom) {
  testing::ScratchDirectory scratch;
  testing::WriteWholeFile("map.json", R"({
    "first_clip": {"fps_numerator": 25, "fps_denominator": 1},
    "second_clip": {"fps_numerator": 24000, "fps_denominator": 1001},
    "rows": [
      {"first": {"start": 0, "end": 75}, "second": null},
      {"first": {"start": 75, "end": 400}, "second": {"start": 0, "end": 325}},
      {"first": null, "second": {"start": 325, "end": 425}}
    ]})");
  const RetimeMap fromSecond = RetimeMap::Read("map.json", FromSide::Second);
  EXPECT_EQ(fromSecond.Source().numerator, 24000);
  EXPECT_EQ(fromSecond.Place(0, 1000).shift, 75);
  EXPECT_FALSE(fromSecond.Place(14'000, 1000).matched);
  const RetimeMap fromFirst = RetimeMap::Read("map.json", FromSide::First);
  EXPECT_EQ(fromFirst.Source().numerator, 25);
  EXPECT_FALSE(fromFirst.Place(0, 1000).matched);
  EXPECT_EQ(fromFirst.Place(4000, 1000).shift, -75);
}

// A match's frame-exact shift from the pictures wins over its starts'
// difference, by frames and by seconds, from either side.
TEST(RetimeMapRead, TakesARefinedShiftInPlaceOfTheStarts) {
  testing::ScratchDirectory scratch;
  for (const bool timestamps : {false, true}) {
    SCOPED_TRACE(timestamps ? "by seconds" : "by frames");
    testing::WriteWholeFile("map.json", std::string(R"({
      "first_clip": {"fps_numerator": 25, "fps_denominator": 1)") + (timestamps ? R"(, "seconds_from": "timestamps")" : "") + R"(},
      "second_clip": {"fps_numerator": 25, "fps_denominator": 1},
      "rows": [
        {"first": {"start": 0, "end": 100, "start_seconds": 0, "end_seconds": 4},
         "second": {"start": 10, "end": 108, "start_seconds": 0.4, "end_seconds": 4.32},
         "refined_shift": 12, "refined_shift_seconds": 0.48, "head_trim": -2, "tail_trim": 0},
        {"first": {"start": 100, "end": 200, "start_seconds": 4, "end_seconds": 8},
         "second": {"start": 108, "end": 208, "start_seconds": 4.32, "end_seconds": 8.32}}
      ]})");
    const RetimeMap fromFirst = RetimeMap::Read("map.json", FromSide::First);
    const RetimeMap fromSecond = RetimeMap::Read("map.json", FromSide::Second);
    const std::int64_t unit = timestamps ? 480'000 / 12 : 1;  // one frame in the map's unit
    EXPECT_EQ(fromFirst.Place(1000, 1000).shift, 12 * unit);
    EXPECT_EQ(fromSecond.Place(1000, 1000).shift, -12 * unit);
    EXPECT_EQ(fromFirst.Place(5000, 1000).shift, 8 * unit) << "a row without one keeps its starts";
  }
}

TEST(RetimeMapRead, NamesTheMapAndWhatIsWrongWithIt) {
  testing::ScratchDirectory scratch;
  struct Case {
    std::string content;
    std::string message;
  };
  const std::string rates = R"({"first_clip": {"fps_numerator": 25, "fps_denominator": 1}, )"
                            R"("second_clip": {"fps_numerator": 25, "fps_denominator": )";
  const std::string oneRow = R"(, "rows": [{"first": {"start": 0, "end": 1}, "second": {"start": 0, "end": 1}}]})";
  for (const Case& c : {
           Case{"", "The map \"map.json\" is not a map of cutweave --map: "},
           Case{R"({"rows": []})",
                "The map \"map.json\" has no first_clip with its rate; write it again with cutweave --map."},
           Case{rates + R"(1}, "rows": [{"first": {"start": 0, "end": 1}, "second": null}]})",
                "The map \"map.json\" has no scene of the second version."},
           Case{rates + "0}" + oneRow,
                "The map \"map.json\" cannot be used: the frame rate 25/0 is not a fraction of two numbers from 1 "
                "to 2^32."},
           Case{rates + R"(1}, "rows": [{"first": null, "second": {"start": 4294967296, "end": 1}}]})",
                "The map \"map.json\" cannot be used: the frame number 4294967296 is outside the 32-bit range."},
           // Checked before the JSON library converts them, which would overflow or cut off the fraction.
           Case{rates + R"(1}, "rows": [{"first": null, "second": {"start": 1e30, "end": 1}}]})",
                "The map \"map.json\" cannot be used: the frame number 1e+30 is not a whole number."},
           Case{rates + R"(1}, "rows": [{"first": null, "second": {"start": 0, "end": 2.5}}]})",
                "The map \"map.json\" cannot be used: the frame number 2.5 is not a whole number."},
           Case{rates + R"(1}, "rows": [{"first": null, "second": {"start": -3000000000, "end": 1}}]})",
                "The map \"map.json\" cannot be used: the frame number -3000000000 is outside the 32-bit range."},
           Case{rates + R"(1e30}, "rows": []})",
                "The map \"map.json\" cannot be used: the second_clip's fps_denominator 1e+30 is not a whole number."},
           Case{rates + R"(18446744073709551615}, "rows": []})",
                "The map \"map.json\" cannot be used: the second_clip's fps_denominator 18446744073709551615 is "
                "outside 1 to 2^32."},
       }) {
    testing::WriteWholeFile("map.json", c.content);
    try {
      RetimeMap::Read("map.json", FromSide::Second);
      ADD_FAILURE() << "no error for " << c.content;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
  EXPECT_THROW(RetimeMap::Read("missing.json", FromSide::First), std::runtime_error);
  // Endless input fails as it passes the limit, not when the memory runs out.
  try {
    RetimeMap::Read("/dev/zero", FromSide::First);
    ADD_FAILURE() << "no error for /dev/zero";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot read \"/dev/zero\": it is larger than the 256 MiB that an input of cutweave-retime may hold.");
  }
}

// A map whose second clip is timed by timestamps moves by seconds: a scene
// whose frames are each 80 ms on one side and 40 ms on the other still moves
// its events by the difference of the scenes' starts, with no stretch.
TEST(RetimeMapRead, MovesBySecondsWhenAClipIsTimedByTimestamps) {
  testing::ScratchDirectory scratch;
  testing::WriteWholeFile("map.json", R"({
    "first_clip": {"fps_numerator": 25, "fps_denominator": 1},
    "second_clip": {"fps_numerator": 50, "fps_denominator": 3, "seconds_from": "timestamps"},
    "rows": [
      {"first": null, "second": {"start": 0, "end": 25, "start_seconds": 0.0, "end_seconds": 1.0}},
      {"first": {"start": 0, "end": 100, "start_seconds": 0.0, "end_seconds": 4.0},
       "second": {"start": 25, "end": 75, "start_seconds": 1.0, "end_seconds": 5.0}},
      {"first": {"start": 100, "end": 200, "start_seconds": 4.0, "end_seconds": 8.0}, "second": null},
      {"first": {"start": 200, "end": 300, "start_seconds": 8.0, "end_seconds": 12.0},
       "second": {"start": 75, "end": 155, "start_seconds": 5.0, "end_seconds": 9.000001}}
    ]})");
  const RetimeMap fromFirst = RetimeMap::Read("map.json", FromSide::First);
  EXPECT_TRUE(fromFirst.BySeconds());
  struct Case {
    std::int64_t ticks;
    std::int64_t ticksPerSecond;
    bool matched;
    std::int64_t moved;
  };
  // 7.99 s is no start of C rounded down to the centisecond, as C starts at 8 s exactly.
  for (const Case& c : {Case{2000, 1000, true, 3000}, Case{3999, 1000, true, 4999}, Case{4000, 1000, false, 5000},
                        Case{799, 100, false, 899}, Case{800, 100, true, 500}, Case{11'500, 1000, true, 8500},
                        Case{-100, 1000, true, 900}}) {
    const Placement placement = fromFirst.Place(c.ticks, c.ticksPerSecond);
    EXPECT_EQ(placement.matched, c.matched) << c.ticks;
    EXPECT_EQ(fromFirst.Move(c.ticks, c.ticksPerSecond, placement), c.moved) << c.ticks;
  }
  const RetimeMap fromSecond = RetimeMap::Read("map.json", FromSide::Second);
  EXPECT_FALSE(fromSecond.Place(500, 1000).matched);
  const Placement inC = fromSecond.Place(6000, 1000);
  EXPECT_EQ(inC.shift, 3'000'000);
  EXPECT_EQ(fromSecond.Move(6000, 1000, inC), 9000);

  testing::WriteWholeFile("map.json", R"({
    "first_clip": {"fps_numerator": 25, "fps_denominator": 1, "seconds_from": "timestamps"},
    "second_clip": {"fps_numerator": 25, "fps_denominator": 1},
    "rows": [{"first": {"start": 0, "end": 1}, "second": {"start": 0, "end": 1}}]})");
  try {
    RetimeMap::Read("map.json", FromSide::First);
    ADD_FAILURE() << "no error for a map by seconds without seconds";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()).rfind("The map \"map.json\" is not a map of cutweave --map: ", 0), 0u)
        << error.what();
  }
}

TEST(CountsSummary, TellsEachEventOnce) {
  RetimeCounts counts;
  counts.moved = 3;
  counts.dropped = 1;
  counts.shifts = {{3'003'000, 2}, {-83'417, 1}};
  EXPECT_EQ(CountsSummary(counts, FromSide::Second),
            "moved 3 events onto the first version's timing (2 by +3.003 s, 1 by -0.083417 s); dropped 1 in "
            "scenes the first version lacks");
  counts.keptUnmatched = 2;
  counts.beyondEnd = 1;
  EXPECT_EQ(CountsSummary(counts, FromSide::Second),
            "moved 3 events onto the first version's timing (2 by +3.003 s, 1 by -0.083417 s); kept 2 events in "
            "scenes the first version lacks, moved as the nearest scene both have; dropped 1 in scenes the first "
            "version lacks; dropped 1 after the last scene of the second version");
}

// Clips of different rates give nearly every event its own shift: the
// commonest six are told, the rest by their number and range.
TEST(CountsSummary, TellsTheCommonestShiftsAndTheRangeOfTheRest) {
  RetimeCounts counts;
  for (int k = 0; k < 9; ++k) counts.shifts[k * 1000] = k == 4 ? 20 : 1 + k;
  for (const auto& [shift, count] : counts.shifts) counts.moved += count;
  EXPECT_EQ(CountsSummary(counts, FromSide::First),
            "moved 60 events onto the second version's timing (20 by +0.004 s, 9 by +0.008 s, 8 by +0.007 s, 7 by "
            "+0.006 s, 6 by +0.005 s, 4 by +0.003 s, 6 by 3 other shifts from +0.000 s to +0.002 s); dropped 0 in "
            "scenes the second version lacks");
}

TEST(WrongSideWarning, NamesTheOtherFromWhenEventsFitTheOtherVersion) {
  struct Case {
    int moved, dropped, beyondEnd, acrossSource, acrossOther;
    const char* expected;  // empty: no warning
  };
  const char* const wrong = ": the input may be timed for the first version, not the second as --from second "
                            "says; if so, give --from first";
  const Case cases[] = {
      {40, 2, 0, 3, 1, ""},
      {40, 0, 1, 0, 0, ""},  // one event past the end may be a credit
      {0, 1, 0, 0, 0, ""},   // one event alone says little
      {38, 0, 2, 0, 0, "of 40 events, 2 start after the last scene of the second version"},
      {3, 5, 0, 0, 0, "of 8 events, 5 start in scenes the first version lacks"},
      {30, 0, 0, 4, 2, ""},  // as many across the other version's cuts
      {30, 0, 0, 2, 0, ""},  // too few to tell
      {30, 0, 0, 5, 2, "of 30 events, 5 run across a cut of the second version (2 across one of the first)"},
      {1, 4, 2, 3, 0,
       "of 7 events, 2 start after the last scene of the second version, 4 start in scenes the first version lacks "
       "and 3 run across a cut of the second version (0 across one of the first)"},
  };
  for (const Case& c : cases) {
    RetimeCounts counts;
    counts.moved = c.moved;
    counts.dropped = c.dropped;
    counts.beyondEnd = c.beyondEnd;
    counts.acrossSourceCuts = c.acrossSource;
    counts.acrossOtherCuts = c.acrossOther;
    const std::string expected = *c.expected ? c.expected + std::string(wrong) : "";
    EXPECT_EQ(WrongSideWarning(counts, FromSide::Second).value_or(""), expected) << c.moved << " " << c.dropped;
  }
  RetimeCounts chapters;
  chapters.beyondEnd = 2;
  chapters.moved = 1;
  EXPECT_EQ(WrongSideWarning(chapters, FromSide::First, "chapter").value_or(""),
            "of 3 chapters, 2 start after the last scene of the first version: the input may be timed for the "
            "second version, not the first as --from first says; if so, give --from second");
}

TEST(RetimeMapRead, RefusesTheCsvFormNamingTheJsonOne) {
  testing::ScratchDirectory scratch;
  testing::WriteWholeFile("map.csv", "# total_cost=0 skipcost=20 mergecost=25\nrow,kind,first_start\n");
  try {
    RetimeMap::Read("map.csv", FromSide::Second);
    ADD_FAILURE() << "no error for a CSV map";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "The map \"map.csv\" is the CSV form of a map; cutweave-retime reads the JSON form, which cutweave "
              "--map writes for a name ending in .json (cutweave ... --map map.json).");
  }
}

TEST(EventMover, CountsEveryEventOnceAndDropsThoseAfterTheLastScene) {
  const RetimeMap map = DiscOntoBroadcast();
  for (const bool keep : {false, true}) {
    EventMover mover(map, keep);
    EXPECT_TRUE(mover.Move({1000, 2000}, 1000));
    EXPECT_EQ(mover.Move({23'000, 24'000}, 1000).has_value(), keep);
    EXPECT_FALSE(mover.Move({50'000, 51'000}, 1000));
    EXPECT_FALSE(mover.Move({INT64_MAX, INT64_MAX}, 1000));
    const RetimeCounts& counts = mover.Counts();
    EXPECT_EQ(counts.moved, 1);
    EXPECT_EQ(counts.keptUnmatched, keep ? 1 : 0);
    EXPECT_EQ(counts.dropped, keep ? 0 : 1);
    EXPECT_EQ(counts.beyondEnd, 2);
    EXPECT_EQ(counts.shifts.size(), 1u);
  }
}

}  // namespace
}  // namespace cutweave::retime
