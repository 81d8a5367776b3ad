// The public alignment: rows with their kinds, own costs and scene indices, and their report read back whole.
#include "cutweave/alignment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <numeric>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "tools/cutweave/report_reading.h"
#include "tests/support/exception_message.h"

namespace cutweave {
namespace {

using Scenes = std::vector<Scene>;

AlignedPair Both(Scene first, Scene second) { return {true, true, first, second}; }
AlignedPair FirstOnly(Scene first) { return {true, false, first, {}}; }
AlignedPair SecondOnly(Scene second) { return {false, true, {}, second}; }

const Scene& At(const Scenes& scenes, std::int32_t index) { return scenes.at(static_cast<std::size_t>(index)); }

std::int64_t SumOfRowCosts(const Alignment& alignment) {
  return std::accumulate(alignment.rows.begin(), alignment.rows.end(), std::int64_t{0},
                         [](std::int64_t sum, const AlignmentRow& row) { return sum + row.cost; });
}

std::string ReportOf(const Alignment& alignment) {
  std::ostringstream out;
  WriteAlignmentReport(Pairs(alignment.rows), out);
  return out.str();
}

struct RowsCase {
  const char* name;
  Scenes first;
  Scenes second;
  std::int32_t skipcost;
  std::vector<AlignedPair> pairs;
  std::vector<RowKind> kinds;
  std::vector<std::int64_t> costs;
};

void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

class AlignTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(AlignTest, GivesEachRowItsKindOwnCostAndScenesAddingUpToTheTotal) {
  const RowsCase& c = GetParam();
  const Alignment alignment = Align(c.first, c.second, {c.skipcost, 25});
  std::vector<RowKind> kinds;
  std::vector<std::int64_t> costs;
  std::int32_t nextFirst = 0, nextSecond = 0;
  for (const AlignmentRow& row : alignment.rows) {
    kinds.push_back(row.kind);
    costs.push_back(row.cost);
    // The indices walk both lists in order, each scene once, and name the
    // scenes the pair shows (a merged side from the start of one to the end
    // of the next).
    ASSERT_EQ(row.firstScenes.start, nextFirst);
    ASSERT_EQ(row.secondScenes.start, nextSecond);
    nextFirst += row.firstScenes.count;
    nextSecond += row.secondScenes.count;
    EXPECT_EQ(row.firstScenes.count, row.kind == RowKind::MergeFirst ? 2 : row.pair.hasFirst ? 1 : 0);
    EXPECT_EQ(row.secondScenes.count, row.kind == RowKind::MergeSecond ? 2 : row.pair.hasSecond ? 1 : 0);
    if (row.pair.hasFirst) {
      EXPECT_EQ(row.pair.first.start, At(c.first, row.firstScenes.start).start);
      EXPECT_EQ(row.pair.first.end, At(c.first, nextFirst - 1).end);
    }
    if (row.pair.hasSecond) {
      EXPECT_EQ(row.pair.second.start, At(c.second, row.secondScenes.start).start);
      EXPECT_EQ(row.pair.second.end, At(c.second, nextSecond - 1).end);
    }
  }
  EXPECT_EQ(nextFirst, static_cast<std::int32_t>(c.first.size()));
  EXPECT_EQ(nextSecond, static_cast<std::int32_t>(c.second.size()));
  EXPECT_EQ(Pairs(alignment.rows), c.pairs);
  EXPECT_EQ(kinds, c.kinds);
  EXPECT_EQ(costs, c.costs);
  EXPECT_EQ(SumOfRowCosts(alignment), alignment.totalCost);
  EXPECT_EQ(alignment.costs, (AlignmentCosts{c.skipcost, 25}));
}

// Read back from its own report, every alignment comes out whole: kinds,
// indices and costs too, also where a match and a merge with an empty scene
// print the same line.
TEST_P(AlignTest, ComesBackWholeFromItsReport) {
  const RowsCase& c = GetParam();
  const Alignment alignment = Align(c.first, c.second, {c.skipcost, 25});
  const Alignment read = AlignmentFromReport(ReportOf(alignment), c.first, c.second, {c.skipcost, 25});
  EXPECT_EQ(read.rows, alignment.rows);
  EXPECT_EQ(read.totalCost, alignment.totalCost);
  EXPECT_EQ(read.costs, alignment.costs);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AlignTest,
    ::testing::Values(
        RowsCase{"BothEmpty", Scenes{}, Scenes{}, 20, {}, {}, {}},
        RowsCase{"MatchesWithD",
                 Scenes({{0, 100}, {100, 250}}),
                 Scenes({{0, 98}, {98, 250}}),
                 20,
                 {Both({0, 100}, {0, 98}), Both({100, 250}, {98, 250})},
                 {RowKind::Match, RowKind::Match},
                 {4, 4}},
        RowsCase{"MergeInTheFirstList",
                 Scenes({{0, 100}, {100, 140}, {140, 200}, {200, 350}}),
                 Scenes({{0, 100}, {100, 203}, {203, 350}}),
                 20,
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 203}), Both({200, 350}, {203, 350})},
                 {RowKind::Match, RowKind::MergeFirst, RowKind::Match},
                 {0, 25 + 9, 9}},
        RowsCase{"MergeInTheSecondList",
                 Scenes({{0, 100}, {100, 200}, {200, 350}}),
                 Scenes({{0, 100}, {100, 140}, {140, 200}, {200, 350}}),
                 20,
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 200}), Both({200, 350}, {200, 350})},
                 {RowKind::Match, RowKind::MergeSecond, RowKind::Match},
                 {0, 25, 0}},
        RowsCase{"MergeAcrossAGap",
                 Scenes({{0, 40}, {50, 100}}),
                 Scenes({{0, 100}}),
                 20,
                 {Both({0, 100}, {0, 100})},
                 {RowKind::MergeFirst},
                 {25}},
        RowsCase{"SkipsOnBothSides",
                 Scenes({{0, 100}, {100, 110}, {110, 130}, {130, 300}}),
                 Scenes({{0, 100}, {100, 1100}, {1100, 1270}}),
                 20,
                 {Both({0, 100}, {0, 100}), SecondOnly({100, 1100}), FirstOnly({100, 110}), FirstOnly({110, 130}),
                  Both({130, 300}, {1100, 1270})},
                 {RowKind::Match, RowKind::SecondOnly, RowKind::FirstOnly, RowKind::FirstOnly, RowKind::Match},
                 {0, 20, 20, 20, 0}},
        RowsCase{"NegativeSkipCost",
                 Scenes({{0, 100}, {100, 250}}),
                 Scenes({{0, 100}, {100, 250}}),
                 -1,
                 {SecondOnly({0, 100}), SecondOnly({100, 250}), FirstOnly({0, 100}), FirstOnly({100, 250})},
                 {RowKind::SecondOnly, RowKind::SecondOnly, RowKind::FirstOnly, RowKind::FirstOnly},
                 {-1, -1, -1, -1}},
        // {0, 100} / {0, 100} could be a match or the merge of {0, 100} with
        // the empty scene after it; the table's move says which.
        RowsCase{"EmptySceneBesideAMatch",
                 Scenes({{0, 100}, {100, 100}, {100, 200}}),
                 Scenes({{0, 100}, {100, 200}}),
                 20,
                 {Both({0, 100}, {0, 100}), FirstOnly({100, 100}), Both({100, 200}, {100, 200})},
                 {RowKind::Match, RowKind::FirstOnly, RowKind::Match},
                 {0, 20, 0}},
        RowsCase{"EmptySceneMergedRatherThanSkipped",
                 Scenes({{0, 100}, {100, 100}, {100, 200}}),
                 Scenes({{0, 100}, {100, 200}}),
                 30,
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 200})},
                 {RowKind::MergeFirst, RowKind::Match},
                 {25, 0}}),
    [](const auto& testCase) { return testCase.param.name; });

// The example lists of a broadcast and a disc version: the rows print as the
// golden report, line by line, and come back whole from it.
TEST(Align, AgreesWithTheReportOfTheExampleLists) {
  const std::string examples = CUTWEAVE_SOURCE_DIR "/examples/";
  const Scenes first = ReadScenes(examples + "broadcast.txt");
  const Scenes second = ReadScenes(examples + "disc.txt");
  const Alignment alignment = Align(first, second);

  std::ifstream report(examples + "expected-cutweave.txt");
  std::stringstream golden;
  golden << report.rdbuf();
  EXPECT_EQ(ReportOf(alignment), golden.str());
  std::map<RowKind, int> kinds;
  for (const AlignmentRow& row : alignment.rows) ++kinds[row.kind];
  EXPECT_GE(kinds[RowKind::FirstOnly], 1);
  EXPECT_GE(kinds[RowKind::SecondOnly], 1);
  EXPECT_GE(kinds[RowKind::MergeSecond], 1);
  EXPECT_EQ(SumOfRowCosts(alignment), alignment.totalCost);
  EXPECT_EQ(AlignmentFromReport(golden.str(), first, second, {}).rows, alignment.rows);
}

TEST(Align, GivesDAndShiftOnlyForRowsWithBothSides) {
  const Alignment alignment = Align(Scenes({{0, 100}, {100, 110}, {110, 300}}), Scenes({{0, 102}, {102, 290}}));
  ASSERT_EQ(alignment.rows.size(), 3u);
  EXPECT_EQ(alignment.rows[0].d, -2);
  EXPECT_EQ(Shift(alignment.rows[0].pair), 0);
  EXPECT_EQ(alignment.rows[1].kind, RowKind::FirstOnly);
  EXPECT_EQ(alignment.rows[1].d, std::nullopt);
  EXPECT_EQ(Shift(alignment.rows[1].pair), std::nullopt);
  EXPECT_EQ(alignment.rows[2].d, 2);
  EXPECT_EQ(Shift(alignment.rows[2].pair), -8);
  EXPECT_EQ(alignment.totalCost, 4 + 20 + 4);
}

// Lengths align as the scenes they describe end to end; the rows' indices
// then give each row's scenes in the lists the lengths came from.
TEST(AlignLengths, AlignsAsTheScenesEndToEndAndPairInFindsTheRowsScenes) {
  const Scenes first({{1000, 1100}, {1100, 1140}, {1140, 1200}, {1200, 1350}});
  const Scenes second({{0, 100}, {100, 203}, {203, 350}, {350, 400}});
  const std::vector<std::int32_t> firstLengths{100, 40, 60, 150};
  const std::vector<std::int32_t> secondLengths{100, 103, 147, 50};
  const Alignment byLengths = AlignLengths(firstLengths, secondLengths);
  const Alignment byScenes = Align(first, second);
  ASSERT_EQ(byLengths.rows.size(), byScenes.rows.size());
  EXPECT_EQ(byLengths.totalCost, byScenes.totalCost);
  for (std::size_t k = 0; k < byScenes.rows.size(); ++k) {
    EXPECT_EQ(byLengths.rows[k].kind, byScenes.rows[k].kind) << "row " << k;
    EXPECT_EQ(byLengths.rows[k].firstScenes, byScenes.rows[k].firstScenes) << "row " << k;
    EXPECT_EQ(byLengths.rows[k].secondScenes, byScenes.rows[k].secondScenes) << "row " << k;
    EXPECT_EQ(PairIn(byLengths.rows[k], first, second), byScenes.rows[k].pair) << "row " << k;
  }
  EXPECT_EQ(byScenes.rows[1].kind, RowKind::MergeFirst);
}

TEST(AlignLengths, RefusesLengthsBeyondTheFrameRangeAndPairInIndicesBeyondTheLists) {
  const std::vector<std::int32_t> huge{2'000'000'000, 2'000'000'000};
  const std::vector<std::int32_t> one{10};
  EXPECT_THAT(testing::MessageOf<std::out_of_range>([&] { AlignLengths(huge, one); }),
              ::testing::HasSubstr("beyond the 32-bit range"));
  const AlignmentRow row = Align(Scenes({{0, 10}, {10, 20}}), Scenes({{0, 20}})).rows.at(0);
  ASSERT_EQ(row.kind, RowKind::MergeFirst);
  EXPECT_THAT(testing::MessageOf<std::out_of_range>([&] { PairIn(row, Scenes({{0, 10}}), Scenes({{0, 20}})); }),
              ::testing::HasSubstr("Scene index 1 lies outside a list of 1 scenes."));
}

TEST(Align, NamesEveryKind) {
  EXPECT_EQ(RowKindName(RowKind::Match), "match");
  EXPECT_EQ(RowKindName(RowKind::MergeFirst), "merge-first");
  EXPECT_EQ(RowKindName(RowKind::MergeSecond), "merge-second");
  EXPECT_EQ(RowKindName(RowKind::FirstOnly), "first-only");
  EXPECT_EQ(RowKindName(RowKind::SecondOnly), "second-only");
}

}  // namespace
}  // namespace cutweave
