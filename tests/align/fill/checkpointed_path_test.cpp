// Checks the best path by checkpoints step for step against a whole table's walk back.
#include "align/fill/checkpointed_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "align/alignment_table.h"
#include "align/fill/fast_fill.h"
#include "align/move_grid.h"
#include "align/path_rows.h"
#include "cutweave/alignment.h"
#include "tests/align/fill/random_lists.h"

namespace cutweave {
namespace {

using testing::RandomList;
using testing::UniformList;

// The table's own path, latest step first, as cells.
std::vector<PathCell> TablePath(const AlignmentTable& table) {
  std::vector<PathCell> cells;
  const PathStepList steps = table.BestSteps();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) cells.push_back({step->move, step->column, step->row});
  return cells;
}

struct StripFill {
  const char* name;
  WaveRowsFunction fill;
  std::int32_t lanes;
};

constexpr StripFill StripFills[] = {{"16 lanes", FillWaveRowsPortable16, 16}, {"32 lanes", FillWaveRowsPortable32, 32}};

void ExpectSamePath(const SceneList& first, const SceneList& second, std::int32_t skipcost, std::int32_t mergecost,
                    const std::string& label, std::int32_t stripsPerBlock = CheckpointStrips) {
  SCOPED_TRACE(label);
  const AlignmentTable table(first, second, skipcost, mergecost, FillKernel::Generic);
  const std::vector<PathCell> expected = TablePath(table);
  for (const StripFill& strips : StripFills) {
    SCOPED_TRACE(strips.name);
    const std::optional<CheckpointedPath> path =
        BestPathByCheckpoints(first, second, skipcost, mergecost, strips.fill, strips.lanes, stripsPerBlock);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->cost, table.BestCost());
    EXPECT_EQ(path->latestFirst, expected);
  }
  if (const std::optional<CheckpointedPath> path = BestPathByCheckpoints(first, second, skipcost, mergecost)) {
    EXPECT_EQ(path->cost, table.BestCost());
    EXPECT_EQ(path->latestFirst, expected);
  }
}

// Rows around the ends of strips and of blocks of strips for both widths:
// a single block, the first row of a second block, and every count of rows
// left over after the last whole strip; lists of one version with scenes
// cut and merged, so that merges cross the blocks' edges.
TEST(BestPathByCheckpointsTest, MatchesTheTablesWalkOverEveryBlockEdge) {
  std::mt19937 random(5);
  std::lognormal_distribution<double> scene(std::log(60.0), 0.9);
  const auto length = [&scene](std::mt19937& source) { return 1 + static_cast<int>(scene(source)); };
  const auto noGap = [](std::mt19937&) { return 0; };
  const std::int32_t block16 = CheckpointStrips * 16;
  const std::int32_t block32 = CheckpointStrips * 32;
  for (const std::int32_t rows : {2 + 32, 2 + block16, 2 + block16 + 1, 2 + block32 - 1, 2 + block32,
                                  2 + block32 + 15, 2 + 2 * block32 + 31, 2 + 3 * block32 + 17}) {
    for (const std::size_t cols : {3u, 40u, 301u}) {
      SceneList second = RandomList(random, static_cast<std::size_t>(rows - 1), length, noGap);
      SceneList first = second;
      first.resize(std::min(first.size(), cols));
      while (first.size() < cols) first.push_back({first.back().end, first.back().end + length(random)});
      // Merge every seventh pair of the first version and cut its every
      // eleventh scene in two, so that every move has its chances.
      for (std::size_t k = 2; k + 1 < first.size(); k += 7) first[k].end = first[k + 1].end;
      ExpectSamePath(first, second, 20, 25, std::to_string(cols) + " x " + std::to_string(rows));
    }
  }
}

TEST(BestPathByCheckpointsTest, RandomListsAndCostsMatchTheTablesWalk) {
  std::mt19937 random(11);
  for (int round = 0; round < 12; ++round) {
    const std::int32_t skipcost = std::uniform_int_distribution<std::int32_t>(-3, 12)(random);
    const std::int32_t mergecost = std::uniform_int_distribution<std::int32_t>(-5, 30)(random);
    const SceneList first = UniformList(random, static_cast<std::size_t>(90 + round * 13), 0, 40);
    const SceneList second = UniformList(random, static_cast<std::size_t>(2 + 32 * CheckpointStrips + 37 * round), 0, 40);
    // Blocks of one strip and of three as well, each block's walk entering
    // it at another column.
    for (const std::int32_t stripsPerBlock : {1, 3, CheckpointStrips}) {
      ExpectSamePath(first, second, skipcost, mergecost,
                     "round " + std::to_string(round) + ", " + std::to_string(stripsPerBlock) + " strips a block",
                     stripsPerBlock);
    }
  }
}

// A table whose codes would take pages of their own is aligned by
// checkpoints: every row as the whole table gives it.
TEST(BestPathByCheckpointsTest, AlignGivesTheWholeTablesRows) {
  std::mt19937 random(17);
  std::lognormal_distribution<double> scene(std::log(80.0), 0.8);
  const auto length = [&scene](std::mt19937& source) { return 1 + static_cast<int>(scene(source)); };
  const SceneList first = RandomList(random, 2300, length, [](std::mt19937&) { return 0; });
  SceneList second = first;
  second.erase(second.begin() + 100, second.begin() + 104);
  second[500].end = second[501].end;
  second.erase(second.begin() + 501);
  ASSERT_GE(first.size() * second.size() / 2, MoveGrid::MappedFrom);
  const AlignmentTable table(first, second, 20, 25);
  const Alignment expected = AlignmentOf(table.BestSteps(), table.BestCost(), AlignmentCosts{20, 25});
  const Alignment alignment = Align(std::span<const Scene>(first).subspan(1), std::span<const Scene>(second).subspan(1));
  EXPECT_EQ(alignment.totalCost, expected.totalCost);
  EXPECT_EQ(alignment.rows, expected.rows);
}

// Tables the strips do not take: too few rows, or costs whose clamp is too
// large for their lookup; the caller fills a whole table instead.
TEST(BestPathByCheckpointsTest, RefusesWhatTheStripsDoNotTake) {
  std::mt19937 random(3);
  const SceneList list = UniformList(random, 30, 1, 30);
  EXPECT_FALSE(BestPathByCheckpoints(list, list, 20, 25, FillWaveRowsPortable32, 32).has_value());
  EXPECT_TRUE(BestPathByCheckpoints(list, list, 20, 25, FillWaveRowsPortable16, 16).has_value());
  const SceneList tall = UniformList(random, 400, 1, 30);
  EXPECT_FALSE(BestPathByCheckpoints(tall, tall, 200, 25, FillWaveRowsPortable32, 32).has_value());
  EXPECT_FALSE(BestPathByCheckpoints(tall, tall, 20, 25, FillKernel::Sse2).has_value());
}

}  // namespace
}  // namespace cutweave
