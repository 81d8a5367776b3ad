// Rows of the alignment: kinds from the table's moves, row costs, agreement with the report of the examples.
#include "tools/cutweave/alignment_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "align/scene_list_reader.h"

namespace cutweave {
namespace {

// A list as the reader gives it: the placeholder, then the scenes.
SceneList List(std::vector<Scene> scenes) {
  // The placeholder takes index 0, so a list's size is one more than its number of scenes, and
  // List({}) still holds one entry.
  scenes.insert(scenes.begin(), Scene{});
  return scenes;
}

// These three helpers build expected pairs. The side a row lacks gets a default Scene.
AlignedPair Both(Scene first, Scene second) { return {true, true, first, second}; }
AlignedPair FirstOnly(Scene first) { return {true, false, first, {}}; }
AlignedPair SecondOnly(Scene second) { return {false, true, {}, second}; }

// The lists pairs, kinds and costs run in parallel, with one entry per expected row in report
// order. The merge cost is not part of a case, as the test fixes it at 25.
struct RowsCase {
  const char* name;
  SceneList first;
  SceneList second;
  std::int32_t skipcost;
  AlignedPairList pairs;
  std::vector<RowKind> kinds;
  std::vector<RowCost> costs;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

class AlignScenesTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(AlignScenesTest, GivesEachRowItsKindAndOwnCostAddingUpToTheTotal) {
  const RowsCase& c = GetParam();
  const AlignmentSummary summary = AlignScenes(c.first, c.second, c.skipcost, 25);
  AlignedPairList pairs;
  std::vector<RowKind> kinds;
  std::vector<RowCost> costs;
  // Splitting the rows into three lists lets each be compared whole, so a wrong number of rows
  // fails as well as a wrong value.
  for (const AlignmentRow& row : summary.rows) {
    pairs.push_back(row.pair);
    kinds.push_back(row.kind);
    costs.push_back(row.cost);
  }
  EXPECT_EQ(pairs, c.pairs);
  EXPECT_EQ(kinds, c.kinds);
  EXPECT_EQ(costs, c.costs);
  // The total comes from the alignment and the sum from its rows, so this catches a row whose cost
  // differs from what the alignment counted for it.
  EXPECT_EQ(TotalCost(summary.rows), summary.totalCost);
  EXPECT_EQ(summary.skipcost, c.skipcost);
  EXPECT_EQ(summary.mergecost, 25);
}

// A match costs the square of the difference in length: 100 against 98 frames gives 4. A merge
// adds 25 to that: 100 to 200 against 100 to 203 differs by 3, so 25 + 9 = 34. A merged scene runs
// from the first start to the last end, so {0, 40} and {50, 100} count as 100 frames, gap
// included. With a skip cost of -1, skipping all four scenes totals -4 and beats two free matches.
// An empty scene is skipped at 20 but merged once skipping costs 30, more than the merge's 25.
INSTANTIATE_TEST_SUITE_P(
    Lists, AlignScenesTest,
    ::testing::Values(
        RowsCase{"BothEmpty", List({}), List({}), 20, {}, {}, {}},
        RowsCase{"MatchesWithD", List({{0, 100}, {100, 250}}), List({{0, 98}, {98, 250}}), 20,
                 {Both({0, 100}, {0, 98}), Both({100, 250}, {98, 250})}, {RowKind::Match, RowKind::Match}, {4, 4}},
        RowsCase{"MergeInTheFirstList", List({{0, 100}, {100, 140}, {140, 200}, {200, 350}}),
                 List({{0, 100}, {100, 203}, {203, 350}}), 20,
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 203}), Both({200, 350}, {203, 350})},
                 {RowKind::Match, RowKind::MergeFirst, RowKind::Match}, {0, 25 + 9, 9}},
        RowsCase{"MergeInTheSecondList", List({{0, 100}, {100, 200}, {200, 350}}),
                 List({{0, 100}, {100, 140}, {140, 200}, {200, 350}}), 20,
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 200}), Both({200, 350}, {200, 350})},
                 {RowKind::Match, RowKind::MergeSecond, RowKind::Match}, {0, 25, 0}},
        RowsCase{"MergeAcrossAGap", List({{0, 40}, {50, 100}}), List({{0, 100}}), 20, {Both({0, 100}, {0, 100})},
                 {RowKind::MergeFirst}, {25}},
        RowsCase{"SkipsOnBothSides", List({{0, 100}, {100, 110}, {110, 130}, {130, 300}}),
                 List({{0, 100}, {100, 1100}, {1100, 1270}}), 20,
                 {Both({0, 100}, {0, 100}), SecondOnly({100, 1100}), FirstOnly({100, 110}), FirstOnly({110, 130}),
                  Both({130, 300}, {1100, 1270})},
                 {RowKind::Match, RowKind::SecondOnly, RowKind::FirstOnly, RowKind::FirstOnly, RowKind::Match},
                 {0, 20, 20, 20, 0}},
        RowsCase{"NegativeSkipCost", List({{0, 100}, {100, 250}}), List({{0, 100}, {100, 250}}), -1,
                 {SecondOnly({0, 100}), SecondOnly({100, 250}), FirstOnly({0, 100}), FirstOnly({100, 250})},
                 {RowKind::SecondOnly, RowKind::SecondOnly, RowKind::FirstOnly, RowKind::FirstOnly}, {-1, -1, -1, -1}},
        // {0, 100} / {0, 100} could be a match or the merge of {0, 100} with
        // the empty scene after it; the table's move says which.
        RowsCase{"EmptySceneBesideAMatch", List({{0, 100}, {100, 100}, {100, 200}}), List({{0, 100}, {100, 200}}), 20,
                 {Both({0, 100}, {0, 100}), FirstOnly({100, 100}), Both({100, 200}, {100, 200})},
                 {RowKind::Match, RowKind::FirstOnly, RowKind::Match}, {0, 20, 0}},
        RowsCase{"EmptySceneMergedRatherThanSkipped", List({{0, 100}, {100, 100}, {100, 200}}),
                 List({{0, 100}, {100, 200}}), 30,
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 200})},
                 {RowKind::MergeFirst, RowKind::Match}, {25, 0}}),
    [](const auto& testCase) { return testCase.param.name; });

// The example lists of a broadcast and a disc version: every row's ranges
// are those of the report's line, and the kinds are what the path's shape says.
TEST(AlignScenes, AgreesWithTheReportOfTheExampleLists) {
  // The macro must expand to a string literal, since it is joined to the path by literal
  // concatenation.
  const std::string examples = CUTWEAVE_SOURCE_DIR "/examples/";
  const SceneList first = ReadSceneList(examples + "broadcast.txt");
  const SceneList second = ReadSceneList(examples + "disc.txt");
  const AlignmentSummary summary = AlignScenes(first, second, 20, 25);

  std::ifstream report(examples + "expected-cutweave.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(report, line);) lines.push_back(line);
  // This has to stop the test on a mismatch, because the loop below indexes both lists with the
  // same k.
  ASSERT_EQ(summary.rows.size(), lines.size());
  std::map<RowKind, int> kinds;
  std::size_t firstScenes = 0, secondScenes = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const AlignmentRow& row = summary.rows[k];
    const AlignedPair& pair = row.pair;
    // A report line holds the first range, the second range and the shift, separated by tabs. A
    // missing side leaves its field empty, so a row with one side still has both tabs.
    std::string expected = (pair.hasFirst ? InclusiveRange(pair.first) : "") + "\t" +
                           (pair.hasSecond ? InclusiveRange(pair.second) : "") + "\t";
    // The report's shift is taken between the ends of the scenes, unlike Shift(), which compares
    // their starts. Widening before the subtraction keeps it from overflowing 32 bits.
    if (pair.hasFirst && pair.hasSecond) expected += std::to_string(std::int64_t{pair.second.end} - pair.first.end);
    EXPECT_EQ(expected, lines[k]) << "row " << k;
    ++kinds[row.kind];
    // A merge row uses up two scenes of the list it merges and one of the other, so counting rows
    // alone would fall short of the list sizes.
    firstScenes += row.kind == RowKind::MergeFirst ? 2 : pair.hasFirst ? 1 : 0;
    secondScenes += row.kind == RowKind::MergeSecond ? 2 : pair.hasSecond ? 1 : 0;
    EXPECT_EQ(row.kind == RowKind::FirstOnly, pair.hasFirst && !pair.hasSecond) << "row " << k;
    EXPECT_EQ(row.kind == RowKind::SecondOnly, !pair.hasFirst && pair.hasSecond) << "row " << k;
  }
  // Every scene of both lists stands in exactly one row.
  EXPECT_EQ(firstScenes, first.size() - 1);
  // One is taken off for the placeholder at index 0.
  EXPECT_EQ(secondScenes, second.size() - 1);
  // Makes sure the example has skipped scenes on both sides, so that the checks of one-sided rows
  // above are really exercised.
  EXPECT_GE(kinds[RowKind::FirstOnly], 1);
  EXPECT_GE(kinds[RowKind::SecondOnly], 1);
  EXPECT_EQ(TotalCost(summary.rows), summary.totalCost);
}

TEST(AlignScenes, GivesDAndShiftOnlyForRowsWithBothSides) {
  const AlignmentSummary summary =
      AlignScenes(List({{0, 100}, {100, 110}, {110, 300}}), List({{0, 102}, {102, 290}}), 20, 25);
  ASSERT_EQ(summary.rows.size(), 3u);
  // d is the first length minus the second: 100 - 102 = -2 here, and 190 - 188 = 2 in the last
  // row.
  EXPECT_EQ(summary.rows[0].d, -2);
  EXPECT_EQ(Shift(summary.rows[0].pair), 0);
  EXPECT_EQ(summary.rows[1].kind, RowKind::FirstOnly);
  EXPECT_EQ(summary.rows[1].d, std::nullopt);
  EXPECT_EQ(Shift(summary.rows[1].pair), std::nullopt);
  EXPECT_EQ(summary.rows[2].d, 2);
  // The starts give 102 - 110 = -8, whereas the ends would give 290 - 300 = -10.
  EXPECT_EQ(Shift(summary.rows[2].pair), -8);
  // Two matches that are off by 2 frames cost 4 each, and the skipped scene costs 20.
  EXPECT_EQ(summary.totalCost, 4 + 20 + 4);
}

TEST(NeedsReview, MarksRowsCostingMoreThanOnePerFrame) {
  // d is set to 0 whatever the lengths are, so the results expected below rest on the cost and the
  // ranges.
  const auto row = [](RowKind kind, Scene first, Scene second, RowCost cost) {
    return AlignmentRow{kind, Both(first, second), cost, 0};
  };
  EXPECT_FALSE(NeedsReview(row(RowKind::Match, {0, 100}, {0, 110}, 100)));   // d = 10, length 110
  EXPECT_TRUE(NeedsReview(row(RowKind::Match, {0, 100}, {0, 111}, 121)));    // d = 11
  // A skip is measured against its own scene: 20 is more than 10 frames here, but far less than
  // the 500 of the next row.
  EXPECT_TRUE(NeedsReview(AlignmentRow{RowKind::FirstOnly, FirstOnly({0, 10}), 20, std::nullopt}));
  EXPECT_FALSE(NeedsReview(AlignmentRow{RowKind::SecondOnly, SecondOnly({0, 500}), 20, std::nullopt}));
  // With no frames the limit is 0, and a cost of -1 does not exceed it.
  EXPECT_FALSE(NeedsReview(AlignmentRow{RowKind::FirstOnly, FirstOnly({0, 0}), -1, std::nullopt}));
  // A scene that ends before it starts has a length of -10, which a cost of 20 exceeds, so the row
  // is marked.
  EXPECT_TRUE(NeedsReview(AlignmentRow{RowKind::FirstOnly, FirstOnly({10, 0}), 20, std::nullopt}));
}

}  // namespace
}  // namespace cutweave
