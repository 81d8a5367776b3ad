// The map's CSV text byte for byte, its JSON read back by a JSON parser, and the choice by file name.
#include "tools/cutweave/map_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tests/output/scratch_directory.h"

namespace cutweave {
namespace {

// One row of every kind but merge-second, with a negative shift and d.
AlignmentSummary SampleSummary() {
  AlignmentSummary summary;
  summary.skipcost = 20;
  summary.mergecost = 25;
  summary.rows = {
      {RowKind::Match, {true, true, {0, 100}, {0, 90}}, 100, 10},
      {RowKind::SecondOnly, {false, true, {}, {90, 1090}}, 20, std::nullopt},
      {RowKind::FirstOnly, {true, false, {100, 130}, {}}, 20, std::nullopt},
      {RowKind::MergeFirst, {true, true, {130, 300}, {1090, 1262}}, 29, -2},
  };
  summary.totalCost = TotalCost(summary.rows);
  return summary;
}

TEST(WriteMapCsv, WritesTheTotalsTheColumnNamesAndOneLinePerRow) {
  std::ostringstream out;
  WriteMapCsv(SampleSummary(), out);
  EXPECT_EQ(out.str(),
            "# total_cost=169 skipcost=20 mergecost=25\n"
            "row,kind,first_start,first_end,first_last,second_start,second_end,second_last,shift,cost,d\n"
            "0,match,0,100,99,0,90,89,0,100,10\n"
            "1,second-only,,,,90,1090,1089,,20,\n"
            "2,first-only,100,130,129,,,,,20,\n"
            "3,merge-first,130,300,299,1090,1262,1261,960,29,-2\n");
}

TEST(WriteMapCsv, PrintsTheLastFrameOfTheSmallestEndExactly) {
  AlignmentSummary summary;
  summary.rows = {{RowKind::FirstOnly, {true, false, {-2147483647 - 1, -2147483647 - 1}, {}}, 0, std::nullopt}};
  std::ostringstream out;
  WriteMapCsv(summary, out);
  EXPECT_NE(out.str().find("\n0,first-only,-2147483648,-2147483648,-2147483649,,,,,0,\n"), std::string::npos);
}

TEST(WriteMapJson, IsReadBackWithEveryField) {
  std::ostringstream out;
  WriteMapJson(SampleSummary(), out);
  const nlohmann::json map = nlohmann::json::parse(out.str());
  EXPECT_EQ(map["total_cost"], 169);
  EXPECT_EQ(map["skipcost"], 20);
  EXPECT_EQ(map["mergecost"], 25);
  ASSERT_EQ(map["rows"].size(), 4u);

  const nlohmann::json& match = map["rows"][0];
  EXPECT_EQ(match["row"], 0);
  EXPECT_EQ(match["kind"], "match");
  EXPECT_EQ(match["first"], (nlohmann::json{{"start", 0}, {"end", 100}, {"last", 99}}));
  EXPECT_EQ(match["second"], (nlohmann::json{{"start", 0}, {"end", 90}, {"last", 89}}));
  EXPECT_EQ(match["shift"], 0);
  EXPECT_EQ(match["cost"], 100);
  EXPECT_EQ(match["d"], 10);

  const nlohmann::json& skip = map["rows"][1];
  EXPECT_EQ(skip["kind"], "second-only");
  EXPECT_TRUE(skip["first"].is_null());
  EXPECT_EQ(skip["second"]["last"], 1089);
  EXPECT_TRUE(skip["shift"].is_null());
  EXPECT_TRUE(skip["d"].is_null());

  EXPECT_EQ(map["rows"][3]["kind"], "merge-first");
  EXPECT_EQ(map["rows"][3]["shift"], 960);
  EXPECT_EQ(map["rows"][3]["d"], -2);
}

TEST(WriteMapFile, ChoosesJsonByTheFileNameAndCsvOtherwise) {
  testing::ScratchDirectory scratch;
  for (const char* name : {"map.json", "MAP.JSON"}) {
    WriteMapFile(SampleSummary(), name);
    EXPECT_EQ(nlohmann::json::parse(testing::ReadWholeFile(name))["total_cost"], 169) << name;
  }
  for (const char* name : {"map.csv", "map", "map.json.txt"}) {
    WriteMapFile(SampleSummary(), name);
    EXPECT_EQ(testing::ReadWholeFile(name).rfind("# total_cost=169", 0), 0u) << name;
  }
}

TEST(WriteMapFile, ReplacesALongerOldFile) {
  testing::ScratchDirectory scratch;
  testing::WriteWholeFile("map.csv", std::string(10000, 'x'));
  WriteMapFile(SampleSummary(), "map.csv");
  EXPECT_EQ(testing::ReadWholeFile("map.csv").find('x'), std::string::npos);
}

TEST(WriteMapFile, NamesTheFileItCannotWrite) {
  testing::ScratchDirectory scratch;
  try {
    WriteMapFile(SampleSummary(), "no-such-folder/map.csv");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot write the map file \"no-such-folder/map.csv\".");
  }
}

}  // namespace
}  // namespace cutweave
