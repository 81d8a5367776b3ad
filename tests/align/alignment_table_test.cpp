// Tests of the alignment table: the worked examples and ties, the views, the steps and the errors.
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
    // The kernel is named here, unlike in the other tests, which leave the choice to the
    // constructor's default.
    const AlignmentTable table(alignmentCase.first, alignmentCase.second, alignmentCase.skipcost,
                               alignmentCase.mergecost, FillKernel::Generic);
    EXPECT_THAT(table.BestPath(), ElementsAreArray(alignmentCase.expected)) << alignmentCase.name;
    EXPECT_EQ(table.BestCost(), alignmentCase.cost) << alignmentCase.name;
    // Reads the total a second way, through the cell in the last column and row, where every scene
    // of both lists is used up.
    EXPECT_EQ(table.Cell(table.Cols() - 1, table.Rows() - 1).Cost(), alignmentCase.cost) << alignmentCase.name;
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
  // Three columns by two rows, so the element indices run from 0 to 5.
  const AlignmentTable table(Scenes({{0, 10}, {10, 20}}), Scenes({{0, 10}}), 20, 25);
  const SwappedGrid swapped(table);
  // Each access is wrapped in a function so that it runs only inside MessageOf, which checks its
  // exception. Cell(0, 2) asks for element 0 + 2 x 3 = 6, one past the end; the swapped Cell(2, 0)
  // is that same cell. The swapped scene limits are exchanged too: index 2 is past the second
  // list, index 3 past the first.
  const std::vector<std::pair<const char*, std::function<void()>>> accesses = {
      {"first scene -1", [&] { table.FirstScene(-1); }},
      {"first scene past the end", [&] { table.FirstScene(3); }},
      {"second scene past the end", [&] { table.SecondScene(2); }},
      {"lowest first scene", [&] { table.FirstScene(std::numeric_limits<std::int32_t>::min()); }},
      {"cell before the grid", [&] { table.Cell(-1, 0); }},
      {"cell past the grid", [&] { table.Cell(0, 2); }},
      {"cell at the largest indices", [&] { table.Cell(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()); }},
      {"swapped cell past the grid", [&] { swapped.Cell(2, 0); }},
      {"swapped first scene past the end", [&] { swapped.FirstScene(2); }},
      {"swapped second scene past the end", [&] { swapped.SecondScene(3); }},
  };
  for (const auto& [name, access] : accesses) {
    EXPECT_EQ(MessageOf<std::out_of_range>(access), InvalidSubscriptMessage) << name;
  }
}

TEST(AlignmentTableTest, CellTestsOnlyTheElementIndexSoAColumnMayReachIntoTheNextRow) {
  const AlignmentTable table(Scenes({{0, 10}, {10, 20}}), Scenes({{0, 10}}), 20, 25);
  // Element 3 + 0 x 3 = 3 is column 0 of row 1. The step reports that normalised position, not the
  // arguments.
  const CellStep wrapped = table.Cell(3, 0);
  EXPECT_EQ(wrapped.Column(), 0);
  EXPECT_EQ(wrapped.Row(), 1);
  EXPECT_EQ(wrapped.Code(), Move::SkipSecond);
  EXPECT_EQ(wrapped.Cost(), 20);
  // Element -1 + 1 x 3 = 2 lies in the grid although the column is negative.
  const CellStep back = table.Cell(-1, 1);
  EXPECT_EQ(back.Column(), 2);
  EXPECT_EQ(back.Row(), 0);
}

TEST(AlignmentTableTest, TheSwappedViewExchangesTheListsButKeepsThePairsInTheTablesOrientation) {
  const AlignmentTable table(Scenes({{0, 10}, {10, 30}}), Scenes({{5, 6}}), 20, 25);
  const SwappedGrid swapped(table);
  EXPECT_EQ(swapped.FirstScene(1), (Scene{5, 6}));
  EXPECT_EQ(swapped.SecondScene(2), (Scene{10, 30}));
  // The view takes its own column and row, but the step it returns carries the table's.
  EXPECT_EQ(swapped.Cell(1, 2).Column(), 2);
  EXPECT_EQ(swapped.Cell(1, 2).Row(), 1);
  EXPECT_EQ(swapped.MakeFirstOnly({5, 6}), SecondOnly({5, 6}));
  EXPECT_EQ(swapped.MakeSecondOnly({0, 10}), FirstOnly({0, 10}));
  EXPECT_EQ(swapped.MakePair({5, 6}, {0, 10}), Both({0, 10}, {5, 6}));
  EXPECT_EQ(table.MakeFirstOnly({0, 10}), FirstOnly({0, 10}));
  EXPECT_EQ(table.MakeSecondOnly({5, 6}), SecondOnly({5, 6}));
  EXPECT_EQ(table.MakePair({0, 10}, {5, 6}), Both({0, 10}, {5, 6}));
  // A skip and a merge made on the view are kept as moves of the second list.
  EXPECT_EQ(Skip(swapped, 1, 0, 20).Code(), Move::SkipSecond);
  const AlignmentTable splitSecond(Scenes({{0, 10}}), Scenes({{0, 5}, {5, 10}}), 20, 25);
  // The view is a temporary that ends with this statement, while the step is read afterwards. Seen
  // through it, the second list's two scenes merge to {0, 10}, the length of the first list's
  // scene, so only the merge cost of 25 remains.
  const ChainStep merge = Merge(SwappedGrid(splitSecond), 2, 1, 25);
  EXPECT_EQ(merge.Code(), Move::MergeSecond);
  EXPECT_EQ(merge.Pair(), Both({0, 10}, {0, 10}));
  EXPECT_EQ(merge.Cost(), 25);
}

TEST(AlignmentTableTest, MovesBuildStepsThatCollectTheirWholeChain) {
  const AlignmentTable table(Scenes({{0, 40}, {50, 100}, {100, 180}}), Scenes({{0, 100}, {100, 175}}), 20, 25);
  // The merged span runs from 0 to 100 and includes the gap between 40 and 50, so it equals the
  // second scene's length and costs just the 25.
  const ChainStep merge = Merge(table, 2, 1, 25);
  ASSERT_TRUE(merge.IsValid());
  EXPECT_EQ(merge.Code(), Move::MergeFirst);
  EXPECT_EQ(merge.Cost(), 25);
  EXPECT_EQ(merge.Pair(), Both({0, 100}, {0, 100}));
  EXPECT_EQ(merge.Predecessor().Code(), Move::Start);
  // Lengths 80 and 75 add 25 to the 25 of the cell before, which is the merge above.
  const ChainStep match = Match(table, 3, 2);
  // Starts with an unrelated pair to show that Collect appends behind what the list holds, with
  // the earliest step first.
  AlignedPairList pairs{FirstOnly({1, 2})};
  match.Collect(pairs);
  EXPECT_THAT(pairs, ElementsAreArray({FirstOnly({1, 2}), Both({0, 100}, {0, 100}), Both({100, 180}, {100, 175})}));
  EXPECT_EQ(match.Cost(), 50);
  EXPECT_THAT(table.BestPath(), ElementsAreArray({Both({0, 100}, {0, 100}), Both({100, 180}, {100, 175})}));

  // Invalid where the move does not apply.
  EXPECT_FALSE(Match(table, 0, 1).IsValid());
  // Column 0 has no first scene to skip, however many rows lie above. A merge needs two columns to
  // its left and one row above, so the two below each lack one of these.
  EXPECT_FALSE(Skip(table, 0, 2, 20).IsValid());
  EXPECT_FALSE(Merge(table, 1, 1, 25).IsValid());
  EXPECT_FALSE(Merge(table, 2, 0, 25).IsValid());
  EXPECT_FALSE(CellStep().IsValid());

  // The end of a chain: it counts as valid, costs nothing and adds no pair.
  const StartStep start;
  AlignedPairList untouched{FirstOnly({1, 2})};
  start.Collect(untouched);
  EXPECT_EQ(untouched.size(), 1u);
  EXPECT_EQ(start.Cost(), 0);
  EXPECT_TRUE(start.IsValid());
}

TEST(AlignmentTableTest, BestPathMayBeTakenAgainAndTheCallersListsStayAsTheyWere) {
  const SceneList first = Scenes({{0, 100}, {100, 130}, {130, 300}});
  const SceneList second = Scenes({{0, 100}, {100, 270}});
  const AlignmentTable table(first, second, 20, 25);
  // Taking the path leaves the table unchanged, so a second call gives an equal list.
  EXPECT_EQ(table.BestPath(), table.BestPath());
  EXPECT_EQ(first, Scenes({{0, 100}, {100, 130}, {130, 300}}));
  EXPECT_EQ(table.FirstScene(3), (Scene{130, 300}));
  EXPECT_EQ(table.SecondScene(2), (Scene{100, 270}));
}

TEST(AlignmentTableTest, AWholeFilmAgainstItsPlaceholderIsOneLongRunOfSkips) {
  // A chain of tens of thousands of steps is walked back without recursion.
  SceneList first{Scene{0, 0}};
  // Bounds reach 500,000. With the placeholder the grid is 50,001 columns by a single row.
  for (std::int32_t k = 0; k < 50'000; ++k) first.push_back(Scene{k * 10, k * 10 + 10});
  const AlignmentTable table(first, Scenes({}), 3, 25);
  const AlignedPairList path = table.BestPath();
  ASSERT_EQ(path.size(), 50'000u);
  EXPECT_EQ(path.front(), FirstOnly({0, 10}));
  EXPECT_EQ(path.back(), FirstOnly({499'990, 500'000}));
  EXPECT_EQ(table.BestCost(), 150'000);
  // In a single row, column c is reached only by c skips: 25,000 x 3. The cell lies mid-row, so
  // costs can be read there as well as at the end.
  EXPECT_EQ(table.Cell(25'000, 0).Cost(), 75'000);
}

}  // namespace
}  // namespace cutweave
