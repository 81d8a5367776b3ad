// Reading aligned-pair paths back into rows: kinds, row costs, ambiguous empty scenes, paths that do not fit.
#include "tools/cutweave/alignment_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace cutweave {
namespace {

// A list as the reader gives it: the placeholder, then the scenes.
SceneList List(std::vector<Scene> scenes) {
  scenes.insert(scenes.begin(), Scene{});
  return scenes;
}

AlignedPair Both(Scene first, Scene second) { return {true, true, first, second}; }
AlignedPair FirstOnly(Scene first) { return {true, false, first, {}}; }
AlignedPair SecondOnly(Scene second) { return {false, true, {}, second}; }

struct RowsCase {
  const char* name;
  SceneList first;
  SceneList second;
  AlignedPairList path;
  std::int32_t skipcost;
  std::vector<RowKind> kinds;
  std::vector<RowCost> costs;
};

void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

class ClassifyRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ClassifyRowsTest, GivesEachRowItsKindAndOwnCost) {
  const RowsCase& c = GetParam();
  const std::vector<AlignmentRow> rows = ClassifyRows(c.first, c.second, c.path, c.skipcost, 25);
  ASSERT_EQ(rows.size(), c.path.size());
  std::vector<RowKind> kinds;
  std::vector<RowCost> costs;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].pair, c.path[k]) << "row " << k;
    kinds.push_back(rows[k].kind);
    costs.push_back(rows[k].cost);
  }
  EXPECT_EQ(kinds, c.kinds);
  EXPECT_EQ(costs, c.costs);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ClassifyRowsTest,
    ::testing::Values(
        RowsCase{"Empty", List({}), List({}), {}, 20, {}, {}},
        RowsCase{"MatchesWithD",
                 List({{0, 100}, {100, 250}}),
                 List({{0, 90}, {90, 250}}),
                 {Both({0, 100}, {0, 90}), Both({100, 250}, {90, 250})},
                 20,
                 {RowKind::Match, RowKind::Match},
                 {100, 100}},
        RowsCase{"MergeInTheFirstList",
                 List({{0, 100}, {100, 140}, {140, 200}, {200, 350}}),
                 List({{0, 100}, {100, 203}, {203, 350}}),
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 203}), Both({200, 350}, {203, 350})},
                 20,
                 {RowKind::Match, RowKind::MergeFirst, RowKind::Match},
                 {0, 25 + 9, 9}},
        RowsCase{"MergeInTheSecondList",
                 List({{0, 100}, {100, 200}, {200, 350}}),
                 List({{0, 100}, {100, 140}, {140, 200}, {200, 350}}),
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 200}), Both({200, 350}, {200, 350})},
                 20,
                 {RowKind::Match, RowKind::MergeSecond, RowKind::Match},
                 {0, 25, 0}},
        RowsCase{"MergeAcrossAGap", List({{0, 40}, {50, 100}}), List({{0, 100}}), {Both({0, 100}, {0, 100})}, 20,
                 {RowKind::MergeFirst}, {25}},
        RowsCase{"SkipsOnBothSides",
                 List({{0, 100}, {100, 110}, {110, 130}, {130, 300}}),
                 List({{0, 100}, {100, 1100}, {1100, 1270}}),
                 {Both({0, 100}, {0, 100}), SecondOnly({100, 1100}), FirstOnly({100, 110}), FirstOnly({110, 130}),
                  Both({130, 300}, {1100, 1270})},
                 20,
                 {RowKind::Match, RowKind::SecondOnly, RowKind::FirstOnly, RowKind::FirstOnly, RowKind::Match},
                 {0, 20, 20, 20, 0}},
        RowsCase{"NegativeSkipCost",
                 List({{0, 100}}),
                 List({{0, 100}}),
                 {SecondOnly({0, 100}), FirstOnly({0, 100})},
                 -1,
                 {RowKind::SecondOnly, RowKind::FirstOnly},
                 {-1, -1}},
        // {0, 100} is both the first scene and the merge of it with the empty
        // scene after it; only reading it as a match leaves the empty scene
        // for the skip that follows.
        RowsCase{"EmptySceneLeftForAFollowingSkip",
                 List({{0, 100}, {100, 100}, {100, 200}}),
                 List({{0, 100}, {100, 200}}),
                 {Both({0, 100}, {0, 100}), FirstOnly({100, 100}), Both({100, 200}, {100, 200})},
                 20,
                 {RowKind::Match, RowKind::FirstOnly, RowKind::Match},
                 {0, 20, 0}},
        // Here match-then-merge and merge-then-match both use every scene at
        // the same total; the reading that used fewer scenes first is kept.
        RowsCase{"EmptySceneInEitherOfTwoEqualReadings",
                 List({{0, 100}, {100, 100}, {100, 200}}),
                 List({{0, 100}, {100, 200}}),
                 {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 200})},
                 20,
                 {RowKind::Match, RowKind::MergeFirst},
                 {0, 25}},
        // A huge length difference saturates instead of overflowing.
        RowsCase{"SquareBeyond64Bits",
                 List({{-2147483647 - 1, 2147483647}}),
                 List({{2147483647, -2147483647 - 1}}),
                 {Both({-2147483647 - 1, 2147483647}, {2147483647, -2147483647 - 1})},
                 20,
                 {RowKind::Match},
                 {std::numeric_limits<RowCost>::max()}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(ClassifyRows, GivesDAndShiftOnlyForRowsWithBothSides) {
  const SceneList first = List({{0, 100}, {100, 110}, {110, 300}});
  const SceneList second = List({{0, 107}, {107, 290}});
  const std::vector<AlignmentRow> rows = ClassifyRows(
      first, second, AlignedPairList{Both({0, 100}, {0, 107}), FirstOnly({100, 110}), Both({110, 300}, {107, 290})},
      20, 25);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].d, -7);
  EXPECT_EQ(Shift(rows[0].pair), 0);
  EXPECT_EQ(rows[1].d, std::nullopt);
  EXPECT_EQ(Shift(rows[1].pair), std::nullopt);
  EXPECT_EQ(rows[2].d, 7);
  EXPECT_EQ(Shift(rows[2].pair), -3);
  EXPECT_EQ(TotalCost(rows), 49 + 20 + 49);
}

TEST(ClassifyRows, RefusesAPathThatDoesNotFollowTheLists) {
  const SceneList first = List({{0, 100}, {100, 200}});
  const SceneList second = List({{0, 100}, {100, 200}});
  // A scene out of order, a pair with no side, and a path that stops early.
  EXPECT_THROW(ClassifyRows(first, second, AlignedPairList{Both({100, 200}, {0, 100})}, 20, 25), std::invalid_argument);
  EXPECT_THROW(ClassifyRows(first, second, AlignedPairList{AlignedPair{}}, 20, 25), std::invalid_argument);
  EXPECT_THROW(ClassifyRows(first, second, AlignedPairList{Both({0, 100}, {0, 100})}, 20, 25), std::invalid_argument);
}

TEST(NeedsReview, MarksRowsCostingMoreThanOnePerFrame) {
  const auto row = [](RowKind kind, Scene first, Scene second, RowCost cost) {
    return AlignmentRow{kind, Both(first, second), cost, 0};
  };
  EXPECT_FALSE(NeedsReview(row(RowKind::Match, {0, 100}, {0, 110}, 100)));   // d = 10, length 110
  EXPECT_TRUE(NeedsReview(row(RowKind::Match, {0, 100}, {0, 111}, 121)));    // d = 11
  EXPECT_TRUE(NeedsReview(AlignmentRow{RowKind::FirstOnly, FirstOnly({0, 10}), 20, std::nullopt}));
  EXPECT_FALSE(NeedsReview(AlignmentRow{RowKind::SecondOnly, SecondOnly({0, 500}), 20, std::nullopt}));
  EXPECT_FALSE(NeedsReview(AlignmentRow{RowKind::FirstOnly, FirstOnly({0, 0}), -1, std::nullopt}));
  EXPECT_TRUE(NeedsReview(AlignmentRow{RowKind::FirstOnly, FirstOnly({10, 0}), 20, std::nullopt}));
}

}  // namespace
}  // namespace cutweave
