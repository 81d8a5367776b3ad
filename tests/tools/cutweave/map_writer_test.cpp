// The map's CSV text byte for byte, its JSON read back by a JSON parser, and the choice by file name.
#include "tools/cutweave/map_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

// One row of every kind but merge-second, with a negative shift and d.
Alignment SampleSummary() {
  // d is the first scene's length less the second's, and a two-sided row costs its square, with
  // mergecost added for a merge: 100 - 90 = 10 costs 100, and 170 - 172 = -2 costs 4 + 25 = 29.
  // One-sided rows cost skipcost, so the total is 100 + 20 + 20 + 29 = 169.
  Alignment summary;
  summary.costs.skipcost = 20;
  summary.costs.mergecost = 25;
  summary.rows = {
      {RowKind::Match, {true, true, {0, 100}, {0, 90}}, 100, 10, {}, {}},
      {RowKind::SecondOnly, {false, true, {}, {90, 1090}}, 20, std::nullopt, {}, {}},
      {RowKind::FirstOnly, {true, false, {100, 130}, {}}, 20, std::nullopt, {}, {}},
      {RowKind::MergeFirst, {true, true, {130, 300}, {1090, 1262}}, 29, -2, {}, {}},
  };
  summary.totalCost = 169;
  return summary;
}

// A film at 24000/1001 against a broadcast at 25 fps.
MapClips SampleClips() {
  // The frame counts, 300 and 1262, are where the last row ends in each clip. Neither clip has
  // timestamps, so seconds come from the rates alone. The comma in the second name appears
  // unquoted in the CSV's comment line.
  return {{"disc.mkv", "disc.txt", 24000, 1001, 300, {}, {}},
          {"tv, late.ts", "tv.txt", 25, 1, 1262, {}, {}}};
}

TEST(WriteMapCsv, WritesTheTotalsTheColumnNamesAndOneLinePerRow) {
  std::ostringstream out;
  WriteMapCsv(SampleSummary(), SampleClips(), out);
  // Seconds are a frame number over its own clip's rate: frame 130 is 130 x 1001 / 24000 =
  // 5.422083 and frame 1090 is 1090 / 25 = 43.6, so row 3 shifts by 960 frames and by 38.177917 s.
  // A "last" column is the end less one. One-sided rows leave fields empty but keep their commas,
  // so each line has 18 columns. Such rows have no shift, which is why only rows 0 and 3 appear as
  // offsets.
  EXPECT_EQ(out.str(),
            "# total_cost=169 skipcost=20 mergecost=25\n"
            "# first name=disc.mkv scene_list=disc.txt fps=24000/1001 frames=300 seconds=12.512500\n"
            "# second name=tv, late.ts scene_list=tv.txt fps=25/1 frames=1262 seconds=50.480000\n"
            "# offset first_row=0 last_row=0 shift=0 shift_seconds=0.000000\n"
            "# offset first_row=3 last_row=3 shift=960 shift_seconds=38.177917\n"
            "row,kind,first_start,first_end,first_last,second_start,second_end,second_last,shift,cost,d,"
            "first_start_seconds,first_end_seconds,second_start_seconds,second_end_seconds,shift_seconds,"
            "picture_distance,picture_mark\n"
            "0,match,0,100,99,0,90,89,0,100,10,0.000000,4.170833,0.000000,3.600000,0.000000,,\n"
            "1,second-only,,,,90,1090,1089,,20,,,,3.600000,43.600000,,,\n"
            "2,first-only,100,130,129,,,,,20,,4.170833,5.422083,,,,,\n"
            "3,merge-first,130,300,299,1090,1262,1261,960,29,-2,5.422083,12.512500,43.600000,50.480000,38.177917,,\n");
}

TEST(WriteMapCsv, EndsEachRowWithItsPictureDistanceAndMark) {
  // Checks go with the rows by position, one for each. Between them they cover a distance without
  // a mark, a distance with one, and no distance at all.
  const std::vector<RowPictureCheck> checks = {
      {3, PictureMark::None}, {9, PictureMark::MissedMatch}, {std::nullopt, PictureMark::None}, {33, PictureMark::PicturesDiffer}};
  std::ostringstream out;
  WriteMapCsv(SampleSummary(), SampleClips(), out, checks);
  const std::string csv = out.str();
  // Each pattern runs over the line break into the next row's number and kind, which ties the two
  // last fields to the row they belong to. Row 0 has a distance of 3 and an empty mark, hence the
  // comma before the break.
  EXPECT_NE(csv.find(",0.000000,3,\n1,second-only,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",,9,missed-match\n2,first-only,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",,,,\n3,merge-first,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",38.177917,33,pictures-differ\n"), std::string::npos) << csv;
}

TEST(WriteMapJson, GivesEachRowItsPictureDistanceAndMark) {
  const std::vector<RowPictureCheck> checks = {
      {3, PictureMark::None}, {9, PictureMark::MissedMatch}, {std::nullopt, PictureMark::None}, {33, PictureMark::PicturesDiffer}};
  std::ostringstream out;
  WriteMapJson(SampleSummary(), SampleClips(), out, checks);
  const nlohmann::json rows = nlohmann::json::parse(out.str())["rows"];
  EXPECT_EQ(rows[0]["picture_distance"], 3);
  // PictureMark::None is written as a JSON null and not as a word, like a distance that was not
  // measured.
  EXPECT_TRUE(rows[0]["picture_mark"].is_null());
  EXPECT_EQ(rows[1]["picture_mark"], "missed-match");
  EXPECT_TRUE(rows[2]["picture_distance"].is_null());
  EXPECT_EQ(rows[3]["picture_mark"], "pictures-differ");
  std::ostringstream unchecked;
  WriteMapJson(SampleSummary(), SampleClips(), unchecked);
  EXPECT_TRUE(nlohmann::json::parse(unchecked.str())["rows"][0]["picture_distance"].is_null());
}

// The first row's pictures say the second version lacks the scene's first
// 4 frames: the same picture lies 4 frames earlier there than the starts say,
// and its seconds are taken where both versions begin to show it.
TEST(WriteMapFile, GivesRefinedRowsTheirShiftAndTrims) {
  const std::vector<std::optional<RowRefinement>> refinements = {RowRefinement{-4, 4, 6}, std::nullopt,
                                                                 std::nullopt, std::nullopt};
  std::ostringstream csv;
  WriteMapCsv(SampleSummary(), SampleClips(), csv, {}, MapAlignedBy::Frames, {}, refinements);
  EXPECT_NE(csv.str().find("picture_distance,picture_mark,refined_shift,refined_shift_seconds,head_trim,tail_trim\n"),
            std::string::npos)
      << csv.str();
  // Frame 4 of the first clip at 24000/1001 and frame 0 of the second.
  EXPECT_NE(csv.str().find(",0.000000,,,-4,-0.166833,4,6\n1,second-only,"), std::string::npos) << csv.str();
  EXPECT_NE(csv.str().find("\n1,second-only,,,,90,1090,1089,,20,,,,3.600000,43.600000,,,,,,,\n"), std::string::npos)
      << csv.str();

  std::ostringstream json;
  WriteMapJson(SampleSummary(), SampleClips(), json, {}, MapAlignedBy::Frames, {}, refinements);
  const nlohmann::json rows = nlohmann::json::parse(json.str())["rows"];
  EXPECT_EQ(rows[0]["refined_shift"], -4);
  EXPECT_DOUBLE_EQ(rows[0]["refined_shift_seconds"].get<double>(), -0.166833);
  EXPECT_EQ(rows[0]["head_trim"], 4);
  EXPECT_EQ(rows[0]["tail_trim"], 6);
  EXPECT_FALSE(rows[3].contains("refined_shift"));
}

TEST(WriteMapCsv, PrintsTheLastFrameOfTheSmallestEndExactly) {
  Alignment summary;
  // The smallest 32-bit value has to be written as -2147483647 - 1, because 2147483648 does not
  // fit an int before the minus applies. The last frame is one less again, -2147483649, so the
  // writer must subtract in a wider type or it would overflow.
  summary.rows = {{RowKind::FirstOnly, {true, false, {-2147483647 - 1, -2147483647 - 1}, {}}, 0, std::nullopt, {}, {}}};
  std::ostringstream out;
  WriteMapCsv(summary, SampleClips(), out);
  EXPECT_NE(out.str().find("\n0,first-only,-2147483648,-2147483648,-2147483649,,,,,0,,"), std::string::npos);
}

TEST(WriteMapJson, IsReadBackWithEveryField) {
  std::ostringstream out;
  WriteMapJson(SampleSummary(), SampleClips(), out);
  const nlohmann::json map = nlohmann::json::parse(out.str());
  EXPECT_EQ(map["total_cost"], 169);
  EXPECT_EQ(map["skipcost"], 20);
  EXPECT_EQ(map["mergecost"], 25);
  // Checked with ASSERT because reading a const JSON array past its end is undefined; a short
  // array has to stop the test here.
  ASSERT_EQ(map["rows"].size(), 4u);

  const nlohmann::json& match = map["rows"][0];
  EXPECT_EQ(match["row"], 0);
  EXPECT_EQ(match["kind"], "match");
  // Whole objects are compared, so a missing or an extra field fails as well, while the order of
  // the fields does not matter. The decimals match exactly because the six printed digits are
  // parsed to the same double as the literal here.
  EXPECT_EQ(match["first"], (nlohmann::json{
                                {"start", 0}, {"end", 100}, {"last", 99}, {"start_seconds", 0.0}, {"end_seconds", 4.170833}}));
  EXPECT_EQ(match["second"], (nlohmann::json{
                                 {"start", 0}, {"end", 90}, {"last", 89}, {"start_seconds", 0.0}, {"end_seconds", 3.6}}));
  EXPECT_EQ(match["shift"], 0);
  EXPECT_EQ(match["shift_seconds"], 0.0);
  EXPECT_EQ(match["cost"], 100);
  EXPECT_EQ(match["d"], 10);

  const nlohmann::json& skip = map["rows"][1];
  EXPECT_EQ(skip["kind"], "second-only");
  // A missing side is one null in place of an object with empty fields, and shift and d, which
  // need both sides, are null with it.
  EXPECT_TRUE(skip["first"].is_null());
  EXPECT_EQ(skip["second"]["last"], 1089);
  EXPECT_TRUE(skip["shift"].is_null());
  EXPECT_TRUE(skip["shift_seconds"].is_null());
  EXPECT_TRUE(skip["d"].is_null());

  EXPECT_EQ(map["rows"][3]["kind"], "merge-first");
  EXPECT_EQ(map["rows"][3]["shift"], 960);
  EXPECT_EQ(map["rows"][3]["d"], -2);
  EXPECT_EQ(map["rows"][3]["shift_seconds"], 38.177917);
}

// Written a row at a time, the map keeps the bytes of the whole document
// dumped at once: what the JSON library writes for the text it reads back.
TEST(WriteMapJson, StreamsTheBytesOfTheWholeDocument) {
  const auto streamed = [](const Alignment& summary, MapAlignedBy alignedBy) {
    std::ostringstream out;
    WriteMapJson(summary, SampleClips(), out, {}, alignedBy);
    return out.str();
  };
  Alignment none = SampleSummary();
  none.rows.clear();
  for (const auto& [summary, alignedBy] : {std::pair{SampleSummary(), MapAlignedBy::Frames},
                                           std::pair{SampleSummary(), MapAlignedBy::Time},
                                           std::pair{none, MapAlignedBy::Frames}}) {
    const std::string text = streamed(summary, alignedBy);
    EXPECT_EQ(text, nlohmann::json::parse(text).dump(1) + "\n");
  }
}

TEST(WriteMapJson, NamesBothClipsWithTheirRatesAndSummarisesTheOffsets) {
  std::ostringstream out;
  WriteMapJson(SampleSummary(), SampleClips(), out);
  const nlohmann::json map = nlohmann::json::parse(out.str());
  // 24000 / 1001 = 23.976023976..., written to six decimals. The exact rate stays available as
  // numerator and denominator.
  EXPECT_EQ(map["first_clip"], (nlohmann::json{{"name", "disc.mkv"},
                                               {"scene_list", "disc.txt"},
                                               {"fps_numerator", 24000},
                                               {"fps_denominator", 1001},
                                               {"fps", 23.976024},
                                               {"frames", 300},
                                               {"seconds", 12.5125}}));
  EXPECT_EQ(map["second_clip"]["name"], "tv, late.ts");
  EXPECT_EQ(map["second_clip"]["fps"], 25.0);
  // Rows 1 and 2 have a scene on one side only, so they belong to no offset, and they part row 0
  // from row 3.
  EXPECT_EQ(map["offsets"], (nlohmann::json{
                                {{"first_row", 0}, {"last_row", 0}, {"shift", 0}, {"shift_seconds", 0.0}},
                                {{"first_row", 3}, {"last_row", 3}, {"shift", 960}, {"shift_seconds", 38.177917}}}));
}

// A variable-rate second clip: frames of 40 ms and 80 ms by turns, so that
// frame n starts at 60 n ms for even n and 60 n - 20 ms for odd n; by its mean
// rate (it says 50/3 fps) every odd frame would be 20 ms late.
TEST(WriteMapCsv, TakesSecondsFromTimestampsWhereTheClipHasThemAndSaysSo) {
  std::vector<std::int64_t> ticks;
  // Eleven timestamps for the twelve frames of the clip: 0, 40, 120, 160, 240 and so on up to 600.
  // One tick is a millisecond, as MakeSeconds(1, 1000) says.
  for (std::int64_t n = 0; n <= 10; ++n) ticks.push_back(n % 2 == 0 ? 60 * n : 60 * n - 20);
  const auto timestamps = std::make_shared<const FrameTiming>(FrameTiming::Timestamps(ticks, MakeSeconds(1, 1000)));
  Alignment summary;
  // Row 1 starts at frame 5 of the first clip, 0.2 s, and at frame 3 of the second, 0.16 s by its
  // timestamp, so it shifts by -0.04 s. By the mean rate frame 3 would start at 0.18 s and the
  // shift would come out as -0.02 s, so the expected text tells the two ways apart.
  summary.rows = {{RowKind::Match, {true, true, {0, 5}, {0, 3}}, 4, 2, {}, {}},
                  {RowKind::Match, {true, true, {5, 12}, {3, 12}}, 4, -2, {}, {}}};
  summary.totalCost = 8;
  struct Case {
    std::string timestampFile;
    std::string secondLine;
  };
  for (const Case& c : {Case{"", "# second name=vfr.mkv scene_list=vfr.txt fps=50/3 frames=12 seconds=0.740000 "
                                 "seconds_from=timestamps\n"},
                        Case{"vfr times.txt", "# second name=vfr.mkv scene_list=vfr.txt fps=50/3 frames=12 "
                                              "seconds=0.740000 seconds_from=timestamps timestamp_file=vfr times.txt\n"}}) {
    // Both cases use the same timestamps and differ only in whether a file is named for them;
    // seconds_from depends on the timestamps and timestamp_file on that name.
    const MapClips clips{{"cfr.mkv", "cfr.txt", 25, 1, 12, {}, {}},
                         {"vfr.mkv", "vfr.txt", 50, 3, 12, timestamps, c.timestampFile}};
    std::ostringstream out;
    WriteMapCsv(summary, clips, out);
    // Frame 3 starts at 160 ms; frame 11, the end of the last timestamped
    // frame, at 680 ms (the last frame lasts as long as the one before), and
    // frame 12, past what the timestamps cover, a mean frame (60 ms) later.
    EXPECT_NE(out.str().find("# first name=cfr.mkv scene_list=cfr.txt fps=25/1 frames=12 seconds=0.480000\n" +
                             c.secondLine),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("\n0,match,0,5,4,0,3,2,0,4,2,0.000000,0.200000,0.000000,0.160000,0.000000,,\n"
                             "1,match,5,12,11,3,12,11,-2,4,-2,0.200000,0.480000,0.160000,0.740000,-0.040000,,\n"),
              std::string::npos)
        << out.str();
    const nlohmann::json json = [&] {
      std::ostringstream text;
      WriteMapJson(summary, clips, text);
      return nlohmann::json::parse(text.str());
    }();
    EXPECT_EQ(json["second_clip"]["seconds_from"], "timestamps");
    EXPECT_EQ(json["second_clip"].contains("timestamp_file"), !c.timestampFile.empty());
    // The first clip is timed by its rate, and the field is left out rather than given another
    // value.
    EXPECT_FALSE(json["first_clip"].contains("seconds_from"));
    EXPECT_EQ(json["rows"][1]["second"]["start_seconds"], 0.16);
    EXPECT_EQ(json["rows"][1]["shift_seconds"], -0.04);
    EXPECT_EQ(json["offsets"][1]["shift_seconds"], -0.04);
  }
}

TEST(WriteMapCsv, SaysWhenTheRowsWereAlignedByDuration) {
  std::ostringstream csv, json, byFrames;
  WriteMapCsv(SampleSummary(), SampleClips(), csv, {}, MapAlignedBy::Time);
  // rfind from position 0 tests the start of the text, which also fixes the place of the align_by
  // line: after the totals and before the clips.
  EXPECT_EQ(csv.str().rfind("# total_cost=169 skipcost=20 mergecost=25\n# align_by=time\n# first name=", 0), 0u)
      << csv.str();
  WriteMapJson(SampleSummary(), SampleClips(), json, {}, MapAlignedBy::Time);
  EXPECT_EQ(nlohmann::json::parse(json.str())["align_by"], "time");
  WriteMapJson(SampleSummary(), SampleClips(), byFrames);
  // Alignment by frames is the default, and it is shown by the absence of the field.
  EXPECT_FALSE(nlohmann::json::parse(byFrames.str()).contains("align_by"));
}

// The run's warnings travel with the map: JSON text must be UTF-8, so a file
// name's stray byte becomes "?"; a CSV comment line holds no line break.
TEST(WriteMapJson, CarriesTheRunsWarnings) {
  const std::vector<std::string> warnings = {"Only 1 of 3 aligned rows match.", "\"caf\xE9.ts\": variable frame rate."};
  std::ostringstream json, none, csv;
  WriteMapJson(SampleSummary(), SampleClips(), json, {}, MapAlignedBy::Frames, warnings);
  EXPECT_EQ(nlohmann::json::parse(json.str())["warnings"],
            nlohmann::json({"Only 1 of 3 aligned rows match.", "\"caf?.ts\": variable frame rate."}));
  WriteMapJson(SampleSummary(), SampleClips(), none);
  EXPECT_EQ(nlohmann::json::parse(none.str())["warnings"], nlohmann::json::array());
  WriteMapCsv(SampleSummary(), SampleClips(), csv, {}, MapAlignedBy::Frames, std::vector<std::string>{"two\nlines"});
  EXPECT_NE(csv.str().find("\n# warning two lines\n# offset "), std::string::npos) << csv.str();
}

TEST(ShiftRuns, JoinsConsecutiveTwoSidedRowsOfOneShiftAndBreaksAtOneSidedRows) {
  const MapClips clips{{"a", "a.txt", 25, 1, 0, {}, {}}, {"b", "b.txt", 25, 1, 0, {}, {}}};
  const auto match = [](Scene first, Scene second) {
    return AlignmentRow{RowKind::Match, {true, true, first, second}, 0, 0, {}, {}};
  };
  // The shifts are 5, 5, 5, 7, none and 7. A merge joins a run like a match does, as row 1 shows,
  // and row 4 ends the run of row 3 although row 5 has the same shift again.
  const std::vector<AlignmentRow> rows = {
      match({0, 10}, {5, 15}),
      {RowKind::MergeFirst, {true, true, {10, 30}, {15, 35}}, 25, 0, {}, {}},
      match({30, 40}, {35, 45}),
      match({40, 50}, {47, 57}),
      {RowKind::FirstOnly, {true, false, {50, 60}, {}}, 20, std::nullopt, {}, {}},
      match({60, 70}, {67, 77}),
  };
  const std::vector<ShiftRun> runs = ShiftRuns(rows, clips);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(std::tuple(runs[0].firstRow, runs[0].lastRow, runs[0].shift), std::tuple(0u, 2u, 5));
  // 5 frames at 25 fps.
  EXPECT_DOUBLE_EQ(runs[0].shiftSeconds, 0.2);
  EXPECT_EQ(std::tuple(runs[1].firstRow, runs[1].lastRow, runs[1].shift), std::tuple(3u, 3u, 7));
  EXPECT_EQ(std::tuple(runs[2].firstRow, runs[2].lastRow, runs[2].shift), std::tuple(5u, 5u, 7));

  // Timed by timestamps, rows 0 to 2 keep their shift of 5 frames but not
  // of 0.2 s: frame 35 of the second clip starts two frames late. A
  // millisecond early at frame 15 is the timestamps' rounding, not an offset.
  std::vector<std::int64_t> ticks;
  // The second clip's rows start at frames 5, 15 and 35, which these ticks put at 200, 599 and
  // 1480 ms. Against 0, 400 and 1200 ms in the first clip that makes shifts of 0.2, 0.199 and 0.28
  // s, so row 2 leaves the run that the first two share.
  for (std::int64_t frame = 0; frame <= 80; ++frame) {
    ticks.push_back(frame < 35 ? 40 * frame - (frame == 15 ? 1 : 0) : 40 * frame + 80);
  }
  MapClips timed = clips;
  timed.second.timestamps = std::make_shared<const FrameTiming>(FrameTiming::Timestamps(ticks, MakeSeconds(1, 1000)));
  const std::vector<ShiftRun> timedRuns = ShiftRuns(rows, timed);
  ASSERT_EQ(timedRuns.size(), 4u);
  EXPECT_EQ(std::tuple(timedRuns[0].firstRow, timedRuns[0].lastRow), std::tuple(0u, 1u));
  // Halfway between the 0.2 s of row 0 and the 0.199 s of row 1, so the run's seconds are not
  // simply those of its first row.
  EXPECT_DOUBLE_EQ(timedRuns[0].shiftSeconds, 0.1995);
  EXPECT_EQ(std::tuple(timedRuns[1].firstRow, timedRuns[1].lastRow, timedRuns[1].shift), std::tuple(2u, 2u, 5));
  EXPECT_DOUBLE_EQ(timedRuns[1].shiftSeconds, 0.28);
}

// By durations a run keeps one shift in seconds, whatever its rows' shifts in
// frames: a film against its 3:2 pulldown (every start x 5/4, rounded, at
// 30000/1001) is one offset until a scene of 96 film frames is cut, then
// another, 4.004 s earlier. Between clips of one rate, a frame apart is
// another offset by durations too.
TEST(ShiftRuns, ByDurationsKeepsOneShiftInSecondsWithinHalfAFrameOfTheSlowerClip) {
  const MapClips rates{{"film", "film.txt", 24000, 1001, 0, {}, {}}, {"tv", "tv.txt", 30000, 1001, 0, {}, {}}};
  // Adding 2 before the division by 4 rounds to the nearest frame, halves upwards: 37 x 5 / 4 =
  // 46.25 gives 46, and 118 x 5 / 4 = 147.5 gives 148.
  const auto pulldown = [](std::int32_t frame) { return (frame * 5 + 2) / 4; };
  std::vector<AlignmentRow> rows;
  const std::int32_t starts[] = {0, 37, 75, 118, 150, 201, 297, 330, 371, 400};
  for (std::size_t k = 0; k + 1 < std::size(starts); ++k) {
    if (starts[k] == 201) continue;  // the cut scene, 201 to 297
    // After the cut, the second clip runs 96 film frames ahead, so film frame 297 falls where 201
    // would have been: 201 x 5 / 4 = 251.25 gives 251, a shift of -46.
    const std::int32_t cut = starts[k] > 201 ? 96 : 0;
    const std::int32_t second = pulldown(starts[k] - cut);
    rows.push_back({RowKind::Match,
                    {true, true, {starts[k], starts[k + 1]}, {second, pulldown(starts[k + 1] - cut)}}, 0, 0, {}, {}});
  }
  std::vector<std::int64_t> frameShifts;
  for (const AlignmentRow& row : rows) frameShifts.push_back(*Shift(row.pair));
  // Guards the sample itself: the shifts in frames must differ from row to row, or grouping by
  // seconds would be no harder than grouping by frames.
  ASSERT_EQ(frameShifts, (std::vector<std::int64_t>{0, 9, 19, 30, 38, -46, -37, -27}));

  const std::vector<ShiftRun> byTime = ShiftRuns(rows, rates, MapAlignedBy::Time);
  ASSERT_EQ(byTime.size(), 2u);
  // A run's shift in frames is that of its first row, 0 and then -46, even though the later rows
  // of the run have others.
  EXPECT_EQ(std::tuple(byTime[0].firstRow, byTime[0].lastRow, byTime[0].shift), std::tuple(0u, 4u, 0));
  EXPECT_EQ(std::tuple(byTime[1].firstRow, byTime[1].lastRow, byTime[1].shift), std::tuple(5u, 7u, -46));
  // Rounding to whole broadcast frames moves a start by up to half of one, about 0.017 s, which
  // stays inside half a film frame, about 0.021 s.
  EXPECT_NEAR(byTime[0].shiftSeconds, 0.0, 0.5 * 1001 / 24000.0);
  // 96 film frames last 96 x 1001 / 24000 = 4.004 s.
  EXPECT_NEAR(byTime[1].shiftSeconds, -96 * 1001 / 24000.0, 0.5 * 1001 / 24000.0);
  EXPECT_EQ(ShiftRuns(rows, rates).size(), rows.size());  // by frames, as the rows' shifts say

  const MapClips sameRate{{"a", "a.txt", 25, 1, 0, {}, {}}, {"b", "b.txt", 25, 1, 0, {}, {}}};
  const std::vector<AlignmentRow> frameApart = {
      {RowKind::Match, {true, true, {0, 10}, {5, 15}}, 0, 0, {}, {}},
      {RowKind::Match, {true, true, {10, 20}, {16, 26}}, 0, 0, {}, {}},
  };
  // The shifts are 5 and 6 frames, 0.2 and 0.24 s. They lie 0.04 s apart, more than the half frame
  // of 0.02 s that a run allows at 25 fps.
  EXPECT_EQ(ShiftRuns(frameApart, sameRate, MapAlignedBy::Time).size(), 2u);
}

TEST(WriteMapFile, ChoosesJsonByTheFileNameAndCsvOtherwise) {
  testing::ScratchDirectory scratch;
  // The extension is matched without regard to case.
  for (const char* name : {"map.json", "MAP.JSON"}) {
    WriteMapFile(SampleSummary(), SampleClips(), name);
    EXPECT_EQ(nlohmann::json::parse(testing::ReadWholeFile(name))["total_cost"], 169) << name;
  }
  // Only the last extension counts, so map.json.txt is CSV, as is a name with no extension at all.
  for (const char* name : {"map.csv", "map", "map.json.txt"}) {
    WriteMapFile(SampleSummary(), SampleClips(), name);
    EXPECT_EQ(testing::ReadWholeFile(name).rfind("# total_cost=169", 0), 0u) << name;
  }
}

TEST(WriteMapFile, ReplacesALongerOldFile) {
  testing::ScratchDirectory scratch;
  // The old content is longer than the new map, so a writer that did not truncate the file would
  // leave a tail of x behind. The sample map has no run of four x of its own.
  testing::WriteWholeFile("map.csv", std::string(10000, 'x'));
  WriteMapFile(SampleSummary(), SampleClips(), "map.csv");
  EXPECT_EQ(testing::ReadWholeFile("map.csv").find("xxxx"), std::string::npos);
}

TEST(WriteMapFile, NamesTheFileItCannotWrite) {
  testing::ScratchDirectory scratch;
  try {
    // The folder is missing, so opening the file fails. The whole message is compared, including
    // the system's reason after the quoted name.
    WriteMapFile(SampleSummary(), SampleClips(), "no-such-folder/map.csv");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot write \"no-such-folder/map.csv\": No such file or directory.");
  }
}

}  // namespace
}  // namespace cutweave
