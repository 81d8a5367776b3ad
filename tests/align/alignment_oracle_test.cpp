// The table against two plain references on seeded random lists: every
// alignment enumerated (cheapest cost), and the full-table recurrence with
// its tie order (exact moves, pairs and every cell's cost).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "align/alignment_table.h"
#include "tests/align/alignment_cases.h"
#include "tests/align/scene_printing.h"

namespace cutweave {
namespace {

__extension__ using Wide = __int128;

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

Wide Length(const Scene& scene) { return Wide{scene.end} - scene.start; }
Wide Square(Wide d) { return d * d; }

struct Problem {
  SceneList first;
  SceneList second;
  std::int32_t skipcost;
  std::int32_t mergecost;
};

// The cheapest cost over every alignment of first scenes from i and second
// scenes from j, in exact 128-bit arithmetic.
Wide CheapestRest(const Problem& problem, std::size_t i, std::size_t j) {
  const std::size_t firstEnd = problem.first.size();
  const std::size_t secondEnd = problem.second.size();
  if (i == firstEnd && j == secondEnd) return 0;
  Wide best = std::numeric_limits<Wide>::max();
  const auto consider = [&](Wide step, std::size_t nextI, std::size_t nextJ) {
    best = std::min(best, step + CheapestRest(problem, nextI, nextJ));
  };
  const auto& f = problem.first;
  const auto& s = problem.second;
  if (i < firstEnd && j < secondEnd) consider(Square(Length(f[i]) - Length(s[j])), i + 1, j + 1);
  if (i < firstEnd) consider(problem.skipcost, i + 1, j);
  if (j < secondEnd) consider(problem.skipcost, i, j + 1);
  if (i + 1 < firstEnd && j < secondEnd) {
    consider(problem.mergecost + Square(Wide{f[i + 1].end} - f[i].start - Length(s[j])), i + 2, j + 1);
  }
  if (j + 1 < secondEnd && i < firstEnd) {
    consider(problem.mergecost + Square(Wide{s[j + 1].end} - s[j].start - Length(f[i])), i + 1, j + 2);
  }
  return best;
}

// The cost of a path, recomputed from its pairs alone; also checks that the
// path uses every scene of both lists once, in order (ends must differ within
// a list so that a merged span cannot pass for a single scene).
Wide PathCost(const Problem& problem, const AlignedPairList& path) {
  std::size_t i = 1;
  std::size_t j = 1;
  Wide total = 0;
  const auto take = [](const SceneList& list, std::size_t& next, const Scene& side) -> Wide {
    if (next < list.size() && side == list[next]) {
      ++next;
      return 0;
    }
    if (next + 1 < list.size() && side == Scene{list[next].start, list[next + 1].end}) {
      next += 2;
      return 1;
    }
    ADD_FAILURE() << "a side that is neither the next scene nor the next two merged";
    return 0;
  };
  for (const AlignedPair& pair : path) {
    if (!pair.hasSecond) {
      EXPECT_EQ(take(problem.first, i, pair.first), 0);
      EXPECT_EQ(pair.second, Scene{});
      total += problem.skipcost;
    } else if (!pair.hasFirst) {
      EXPECT_EQ(take(problem.second, j, pair.second), 0);
      EXPECT_EQ(pair.first, Scene{});
      total += problem.skipcost;
    } else {
      const Wide merged = take(problem.first, i, pair.first) + take(problem.second, j, pair.second);
      EXPECT_LE(merged, 1) << "both sides merged";
      total += merged * problem.mergecost + Square(Length(pair.first) - Length(pair.second));
    }
  }
  EXPECT_EQ(i, problem.first.size()) << "first scenes left over";
  EXPECT_EQ(j, problem.second.size()) << "second scenes left over";
  return total;
}

// The recurrence over the whole table written plainly from its definition, with
// 128-bit costs: five candidates in order, the first valid one into an empty
// cell, a later one only when strictly cheaper.
struct ReferenceTable {
  std::int32_t cols;
  std::int32_t rows;
  std::vector<Wide> cost;
  std::vector<Move> move;

  explicit ReferenceTable(const Problem& problem)
      : cols(static_cast<std::int32_t>(problem.first.size())),
        rows(static_cast<std::int32_t>(problem.second.size())),
        cost(static_cast<std::size_t>(cols * rows)),
        move(cost.size(), Move::Empty) {
    const auto& f = problem.first;
    const auto& s = problem.second;
    const auto len = [](const SceneList& list, std::int32_t k) { return Length(list[static_cast<std::size_t>(k)]); };
    const auto span = [](const SceneList& list, std::int32_t k) {
      return Wide{list[static_cast<std::size_t>(k)].end} - list[static_cast<std::size_t>(k - 1)].start;
    };
    At(0, 0) = Move::Start;
    for (std::int32_t r = 0; r < rows; ++r) {
      for (std::int32_t c = 0; c < cols; ++c) {
        const auto offer = [&](bool valid, Move code, std::int32_t pc, std::int32_t pr, Wide added) {
          if (!valid) return;
          const Wide total = CostAt(pc, pr) + added;
          if (At(c, r) == Move::Empty || total < CostAt(c, r)) {
            At(c, r) = code;
            CostAt(c, r) = total;
          }
        };
        offer(c >= 1 && r >= 1, Move::Match, c - 1, r - 1, c >= 1 && r >= 1 ? Square(len(f, c) - len(s, r)) : 0);
        offer(c >= 1, Move::SkipFirst, c - 1, r, problem.skipcost);
        offer(r >= 1, Move::SkipSecond, c, r - 1, problem.skipcost);
        offer(c >= 2 && r >= 1, Move::MergeFirst, c - 2, r - 1,
              c >= 2 && r >= 1 ? problem.mergecost + Square(span(f, c) - len(s, r)) : 0);
        offer(r >= 2 && c >= 1, Move::MergeSecond, c - 1, r - 2,
              r >= 2 && c >= 1 ? problem.mergecost + Square(span(s, r) - len(f, c)) : 0);
      }
    }
  }

  Move& At(std::int32_t c, std::int32_t r) { return move[static_cast<std::size_t>(c + r * cols)]; }
  Wide& CostAt(std::int32_t c, std::int32_t r) { return cost[static_cast<std::size_t>(c + r * cols)]; }
};

// Lists of up to `maxScenes` scenes with strictly increasing ends, gaps and
// overlaps allowed, so that scenes may also be empty or run backwards.
SceneList RandomList(std::mt19937& random, int maxScenes, std::int32_t maxLength) {
  std::uniform_int_distribution<int> count(0, maxScenes);
  std::uniform_int_distribution<std::int32_t> step(1, maxLength);
  std::uniform_int_distribution<std::int32_t> offset(-3, 3);
  SceneList list{Scene{0, 0}};
  std::int32_t end = 0;
  for (int k = count(random); k > 0; --k) {
    const std::int32_t newEnd = end + step(random);
    list.push_back(Scene{end + offset(random), newEnd});
    end = newEnd;
  }
  return list;
}

TEST(AlignmentOracleTest, FindsTheCheapestOfEveryAlignmentAndUsesEachSceneOnceInOrder) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> cost(-30, 60);
  for (int trial = 0; trial < 400; ++trial) {
    const Problem problem{RandomList(random, 6, 30), RandomList(random, 6, 30), cost(random), cost(random)};
    const AlignmentTable table(problem.first, problem.second, problem.skipcost, problem.mergecost);
    const Wide cheapest = CheapestRest(problem, 1, 1);
    EXPECT_TRUE(table.BestCost() == cheapest) << "trial " << trial;
    EXPECT_TRUE(PathCost(problem, table.BestPath()) == cheapest) << "trial " << trial;
  }
}

TEST(AlignmentOracleTest, KeepsTheMovesAndCostsOfTheFullRecurrenceInEveryCell) {
  std::mt19937 random(11);
  std::uniform_int_distribution<std::int32_t> cost(-20, 200);
  for (int trial = 0; trial < 60; ++trial) {
    // Lengths close together make ties frequent; the row count passes the
    // three rows of costs the table holds, so older cells are recomputed.
    const Problem problem{RandomList(random, 40, 12), RandomList(random, 40, 12), cost(random), cost(random)};
    ReferenceTable reference(problem);
    const AlignmentTable table(problem.first, problem.second, problem.skipcost, problem.mergecost);
    ASSERT_EQ(table.Cols(), reference.cols);
    ASSERT_EQ(table.Rows(), reference.rows);
    for (std::int32_t r = 0; r < reference.rows; ++r) {
      for (std::int32_t c = 0; c < reference.cols; ++c) {
        ASSERT_EQ(table.Moves().Get(c, r), reference.At(c, r)) << "trial " << trial << " cell " << c << ", " << r;
        ASSERT_TRUE(table.CellCost(c, r) == reference.CostAt(c, r)) << "trial " << trial << " cell " << c << ", " << r;
      }
    }
    EXPECT_TRUE(PathCost(problem, table.BestPath()) == reference.CostAt(reference.cols - 1, reference.rows - 1));
  }
}

TEST(AlignmentOracleTest, ExtremeBoundsAndCostsGiveTheExactCheapestAlignment) {
  std::mt19937 random(3);
  const std::vector<std::int32_t> extremes{kIntMin, kIntMin + 1, -1, 0, 1, kIntMax - 1, kIntMax};
  std::uniform_int_distribution<std::size_t> pick(0, extremes.size() - 1);
  std::uniform_int_distribution<int> count(0, 4);
  const auto extremeList = [&] {
    SceneList list{Scene{0, 0}};
    for (int k = count(random); k > 0; --k) list.push_back(Scene{extremes[pick(random)], extremes[pick(random)]});
    return list;
  };
  for (int trial = 0; trial < 300; ++trial) {
    const Problem problem{extremeList(), extremeList(), extremes[pick(random)], extremes[pick(random)]};
    const AlignmentTable table(problem.first, problem.second, problem.skipcost, problem.mergecost);
    const Wide cheapest = CheapestRest(problem, 1, 1);
    EXPECT_TRUE(table.BestCost() == cheapest) << "trial " << trial;
    EXPECT_EQ(table.BestPath().size() <= problem.first.size() + problem.second.size() - 2, true);
  }
}

}  // namespace
}  // namespace cutweave
