// Tests of the alignment table: the worked examples and ties, the table of moves and the errors.
#include "align/alignment_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "align/checks.h"
#include "align/moves.h"
#include "tests/align/alignment_cases.h"
#include "tests/align/scene_printing.h"

#include "tests/support/exception_message.h"

namespace cutweave {
namespace {

using ::testing::ElementsAreArray;
using testing::Both;
using testing::FirstOnly;
using testing::SecondOnly;
using testing::Scenes;

// One worked example: two lists, the two costs, and the pairs and total the table must give. Entry
// 0 of each list is the placeholder, so the scenes count from index 1 and a list of n scenes spans
// n + 1 columns or rows.
struct AlignmentCase {
  const char* name;
  SceneList first;
  SceneList second;
  std::int32_t skipcost;
  std::int32_t mergecost;
  // Compared element by element, so the order counts: it settles which of several equally cheap
  // paths the table took, which the total alone cannot show.
  AlignedPairList expected;
  Cost cost;
};

// Several cases sit at a turning point. Lengths 10 and 16 cost 6 x 6 = 36 to match, less than two
// skips at 40; with 17 the match costs 49 and the skips win. With a skip cost of 18 both ways cost
// 36 and the match, offered first, stays. Where skips of both lists tie, the skip of a first scene
// is offered first and becomes the last step, so the second list's scenes come earlier in the
// path.
const std::vector<AlignmentCase>& AlignmentCases() {
  // The last case in numbers: at the final cell a match costs 0, while four moves reach -900. One
  // merge gives -2000 + 10 x 10 = -1900, and the skip after it adds 1000; skipping first and
  // merging afterwards gives the same sum. The skip of a first scene is the earliest offered of
  // the four, so the path ends with it.
  static const std::vector<AlignmentCase> cases = {
      {"both lists empty", Scenes({}), Scenes({}), 20, 25, {}, 0},
      {"one first scene", Scenes({{0, 100}}), Scenes({}), 20, 25, {FirstOnly({0, 100})}, 20},
      {"one second scene", Scenes({}), Scenes({{0, 100}}), 20, 25, {SecondOnly({0, 100})}, 20},
      {"identical lists",
       Scenes({{0, 100}, {100, 250}, {250, 400}}),
       Scenes({{0, 100}, {100, 250}, {250, 400}}),
       20, 25,
       {Both({0, 100}, {0, 100}), Both({100, 250}, {100, 250}), Both({250, 400}, {250, 400})},
       0},
      {"a first scene without counterpart",
       Scenes({{0, 100}, {100, 130}, {130, 300}}),
       Scenes({{0, 100}, {100, 270}}),
       20, 25,
       {Both({0, 100}, {0, 100}), FirstOnly({100, 130}), Both({130, 300}, {100, 270})},
       20},
      {"two first scenes merged against one",
       Scenes({{0, 100}, {100, 140}, {140, 200}, {200, 350}}),
       Scenes({{0, 100}, {100, 200}, {200, 350}}),
       20, 25,
       {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 200}), Both({200, 350}, {200, 350})},
       25},
      {"two second scenes merged against one",
       Scenes({{0, 100}, {100, 200}, {200, 350}}),
       Scenes({{0, 100}, {100, 140}, {140, 200}, {200, 350}}),
       20, 25,
       {Both({0, 100}, {0, 100}), Both({100, 200}, {100, 200}), Both({200, 350}, {200, 350})},
       25},
      {"a merge across a gap", Scenes({{0, 40}, {50, 100}}), Scenes({{0, 100}}), 20, 25, {Both({0, 100}, {0, 100})}, 25},
      {"a match dearer than two skips would be", Scenes({{0, 10}}), Scenes({{0, 16}}), 20, 25,
       {Both({0, 10}, {0, 16})}, 36},
      {"two skips cheaper than a match", Scenes({{0, 10}}), Scenes({{0, 17}}), 20, 25,
       {SecondOnly({0, 17}), FirstOnly({0, 10})}, 40},
      {"a tie keeps the match offered first", Scenes({{0, 10}}), Scenes({{0, 16}}), 18, 25,
       {Both({0, 10}, {0, 16})}, 36},
      {"unmatched scenes of both lists: second ones first",
       Scenes({{0, 100}, {100, 110}, {110, 130}, {130, 300}}),
       Scenes({{0, 100}, {100, 1100}, {1100, 1270}}),
       20, 25,
       {Both({0, 100}, {0, 100}), SecondOnly({100, 1100}), FirstOnly({100, 110}), FirstOnly({110, 130}),
        Both({130, 300}, {1100, 1270})},
       60},
      {"a negative skip cost skips everything",
       Scenes({{0, 100}, {100, 250}}),
       Scenes({{0, 100}, {100, 250}}),
       -1, 25,
       {SecondOnly({0, 100}), SecondOnly({100, 250}), FirstOnly({0, 100}), FirstOnly({100, 250})},
       -4},
      {"placeholders are never read",
       SceneList{{7, -3}, {0, 100}, {100, 130}, {130, 300}},
       SceneList{{-2147483647 - 1, 2147483647}, {0, 100}, {100, 270}},
       20, 25,
       {Both({0, 100}, {0, 100}), FirstOnly({100, 130}), Both({130, 300}, {100, 270})},
       20},
      {"a negative merge cost merges where it can",
       Scenes({{0, 10}, {10, 20}, {20, 30}}),
       Scenes({{0, 10}, {10, 30}}),
       20, -5,
       {Both({0, 10}, {0, 10}), Both({10, 30}, {10, 30})},
       -5},
      {"four candidates tie and the skip of a first scene wins",
       Scenes({{0, 10}, {10, 20}}),
       Scenes({{0, 10}, {10, 20}}),
       1000, -2000,
       {Both({0, 10}, {0, 20}), FirstOnly({10, 20})},
       -900},
  };
  return cases;
}

TEST(AlignmentTableTest, FindsTheCheapestAlignmentWithTiesToTheMoveOfferedFirst) {
  for (const AlignmentCase& alignmentCase : AlignmentCases()) {
    const AlignmentTable table(alignmentCase.first, alignmentCase.second, alignmentCase.skipcost,
                               alignmentCase.mergecost, FillKernel::Generic);
    EXPECT_THAT(table.BestPath(), ElementsAreArray(alignmentCase.expected)) << alignmentCase.name;
    EXPECT_EQ(table.BestCost(), alignmentCase.cost) << alignmentCase.name;
    EXPECT_EQ(table.CellCost(table.Cols() - 1, table.Rows() - 1), alignmentCase.cost) << alignmentCase.name;
  }
}

using cutweave::testing::MessageOf;

TEST(AlignmentTableTest, AGridOfZeroCellsFailsWithAnInvalidSubscript) {
  // Lacks even the placeholder, so the grid has no columns or no rows. This differs from
  // Scenes({}), which still gives one column or row and a valid table.
  const SceneList none;
  EXPECT_EQ(MessageOf<std::out_of_range>([&] { AlignmentTable(none, Scenes({{0, 5}}), 20, 25); }),
            InvalidSubscriptMessage);
  EXPECT_EQ(MessageOf<std::out_of_range>([&] { AlignmentTable(Scenes({{0, 5}}), none, 20, 25); }),
            InvalidSubscriptMessage);
  EXPECT_EQ(MessageOf<std::out_of_range>([&] { AlignmentTable(none, none, 20, 25); }), InvalidSubscriptMessage);
}

TEST(AlignmentTableTest, MoreThanTheLargestGridFailsBeforeAnythingIsFilled) {
  // 32,767 x 32,769 cells is the largest grid; one more column is too many.
  const SceneList columns(32'768);
  // 32,768 x 32,769 is 1,073,774,592, which still fits in 32 bits, so these two refusals come from
  // the limit itself and not from overflow. Both orientations are tried because the limit is on
  // the product.
  const SceneList rows(32'769);
  EXPECT_EQ(MessageOf<std::length_error>([&] { AlignmentTable(columns, rows, 20, 25); }), VectorTooLongMessage);
  EXPECT_EQ(MessageOf<std::length_error>([&] { AlignmentTable(rows, columns, 20, 25); }), VectorTooLongMessage);
  // A product that wraps in 32 bits must not pass for a small one.
  const SceneList big(65'536);
  // 65,536 squared is 2^32, which becomes 0 in 32 bits and would look like the empty grid, whose
  // error has another type and message.
  EXPECT_EQ(MessageOf<std::length_error>([&] { AlignmentTable(big, big, 20, 25); }), VectorTooLongMessage);
}

TEST(AlignmentTableTest, IndicesOutsideTheListsOrTheGridFailWithAnInvalidSubscript) {
  const AlignmentTable table(Scenes({{0, 10}, {10, 20}}), Scenes({{0, 10}}), 20, 25);
  const TableLists lists = table.Lists();
  const MoveRule& match = *RuleOf(Move::Match);
  const MoveRule& mergeSecond = *RuleOf(Move::MergeSecond);
  const std::vector<std::pair<const char*, std::function<void()>>> accesses = {
      {"first scene past the end", [&] { match.pair(lists, 3, 1); }},
      {"second scene past the end", [&] { match.addition(lists, {}, 1, 2); }},
      {"lowest first scene", [&] { match.pair(lists, std::numeric_limits<std::int32_t>::min(), 1); }},
      {"merged span before the list", [&] { mergeSecond.pair(lists, 1, 0); }},
      {"cell before the grid", [&] { table.CellCost(-1, 0); }},
      {"cell past the grid", [&] { table.CellCost(0, 2); }},
      {"cell at the largest indices", [&] { table.CellCost(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()); }},
  };
  for (const auto& [name, access] : accesses) {
    EXPECT_EQ(MessageOf<std::out_of_range>(access), InvalidSubscriptMessage) << name;
  }
}

TEST(AlignmentTableTest, CellCostTestsOnlyTheElementIndexSoAColumnMayReachIntoTheNextRow) {
  const AlignmentTable table(Scenes({{0, 10}, {10, 20}}), Scenes({{0, 10}}), 20, 25);
  // Column 3 of row 0 is cell (0, 1), one skip of a second scene.
  EXPECT_EQ(table.Moves().Get(0, 1), Move::SkipSecond);
  EXPECT_EQ(table.CellCost(3, 0), 20);
  // Column -1 of row 1 is cell (2, 0), two skips of first scenes.
  EXPECT_EQ(table.CellCost(-1, 1), 40);
}

TEST(AlignmentTableTest, EachMoveReachesBackAddsAndPairsAsItsRuleSays) {
  // Two first scenes with a gap, three second scenes; every move ends in cell (2, 2)
  // except the merge of second scenes, which ends in (1, 2).
  const SceneList first = Scenes({{0, 40}, {50, 100}});
  const SceneList second = Scenes({{0, 30}, {30, 100}, {100, 120}});
  const TableLists lists{first, second};
  const AlignmentCosts costs{.skipcost = 20, .mergecost = 25};
  struct RuleCase {
    Move move;
    std::int32_t c;
    std::int32_t r;
    std::int32_t columns;
    std::int32_t rows;
    Cost addition;
    AlignedPair pair;
  };
  const std::vector<RuleCase> cases = {
      {Move::Match, 2, 2, 1, 1, 20 * 20, Both({50, 100}, {30, 100})},
      {Move::SkipFirst, 2, 2, 1, 0, 20, FirstOnly({50, 100})},
      {Move::SkipSecond, 2, 2, 0, 1, 20, SecondOnly({30, 100})},
      // The span of first 1 and 2 runs from 0 to 100, the gap included.
      {Move::MergeFirst, 2, 2, 2, 1, 25 + 30 * 30, Both({0, 100}, {30, 100})},
      {Move::MergeSecond, 1, 2, 1, 2, 25 + 60 * 60, Both({0, 40}, {0, 100})},
  };
  for (const RuleCase& rule : cases) {
    const MoveRule* found = RuleOf(rule.move);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->move, rule.move);
    EXPECT_EQ(found->columns, rule.columns) << static_cast<int>(rule.move);
    EXPECT_EQ(found->rows, rule.rows) << static_cast<int>(rule.move);
    EXPECT_EQ(found->addition(lists, costs, rule.c, rule.r), rule.addition) << static_cast<int>(rule.move);
    EXPECT_EQ(found->pair(lists, rule.c, rule.r), rule.pair) << static_cast<int>(rule.move);
    const PathStep step = MakePathStep(lists, costs, rule.move, rule.c, rule.r);
    EXPECT_EQ(step, (PathStep{rule.move, rule.c, rule.r, rule.pair, rule.addition}));
  }
  EXPECT_EQ(RuleOf(Move::Empty), nullptr);
  EXPECT_EQ(RuleOf(Move::Start), nullptr);
  EXPECT_EQ(MakePathStep(lists, costs, Move::Start, 0, 0), (PathStep{Move::Start, 0, 0, AlignedPair{}, 0}));
}

TEST(AlignmentTableTest, TheBestStepsAddUpToTheBestCostAlongTheBestPath) {
  const AlignmentTable table(Scenes({{0, 40}, {50, 100}, {100, 180}}), Scenes({{0, 100}, {100, 175}}), 20, 25);
  const PathStepList steps = table.BestSteps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0], (PathStep{Move::MergeFirst, 2, 1, Both({0, 100}, {0, 100}), 25}));
  EXPECT_EQ(steps[1], (PathStep{Move::Match, 3, 2, Both({100, 180}, {100, 175}), 25}));
  EXPECT_EQ(table.BestCost(), 50);
  EXPECT_THAT(table.BestPath(), ElementsAreArray({Both({0, 100}, {0, 100}), Both({100, 180}, {100, 175})}));
}

TEST(AlignmentTableTest, BestPathMayBeTakenAgainAndTheCallersListsStayAsTheyWere) {
  const SceneList first = Scenes({{0, 100}, {100, 130}, {130, 300}});
  const SceneList second = Scenes({{0, 100}, {100, 270}});
  const AlignmentTable table(first, second, 20, 25);
  EXPECT_EQ(table.BestPath(), table.BestPath());
  EXPECT_EQ(first, Scenes({{0, 100}, {100, 130}, {130, 300}}));
  EXPECT_EQ(table.Lists().first[3], (Scene{130, 300}));
  EXPECT_EQ(table.Lists().second[2], (Scene{100, 270}));
}

TEST(AlignmentTableTest, AWholeFilmAgainstItsPlaceholderIsOneLongRunOfSkips) {
  // A chain of tens of thousands of steps is walked back without recursion.
  SceneList first{Scene{0, 0}};
  for (std::int32_t k = 0; k < 50'000; ++k) first.push_back(Scene{k * 10, k * 10 + 10});
  const AlignmentTable table(first, Scenes({}), 3, 25);
  const AlignedPairList path = table.BestPath();
  ASSERT_EQ(path.size(), 50'000u);
  EXPECT_EQ(path.front(), FirstOnly({0, 10}));
  EXPECT_EQ(path.back(), FirstOnly({499'990, 500'000}));
  EXPECT_EQ(table.BestCost(), 150'000);
  EXPECT_EQ(table.CellCost(25'000, 0), 75'000);
}

}  // namespace
}  // namespace cutweave
