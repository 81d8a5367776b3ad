// Tests of the alignment table: the worked examples and ties, the views, the steps and the errors.
#include "align/alignment_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "align/checks.h"
#include "align/moves.h"
#include "tests/align/alignment_cases.h"
#include "tests/align/scene_printing.h"

namespace cutweave {
namespace {

using ::testing::ElementsAreArray;
using testing::Both;
using testing::FirstOnly;
using testing::SecondOnly;
using testing::Scenes;

struct AlignmentCase {
  const char* name;
  SceneList first;
  SceneList second;
  std::int32_t skipcost;
  std::int32_t mergecost;
  AlignedPairList expected;
  Cost cost;
};

const std::vector<AlignmentCase>& AlignmentCases() {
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
                               alignmentCase.mergecost, FillKernel::kGeneric);
    EXPECT_THAT(table.BestPath(), ElementsAreArray(alignmentCase.expected)) << alignmentCase.name;
    EXPECT_EQ(table.BestCost(), alignmentCase.cost) << alignmentCase.name;
    EXPECT_EQ(table.Cell(table.Cols() - 1, table.Rows() - 1).Cost(), alignmentCase.cost) << alignmentCase.name;
  }
}

}  // namespace
}  // namespace cutweave
