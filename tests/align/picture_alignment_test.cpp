// The alignment that weighs pictures: Align's own without a picture term, and the cheapest by enumeration with one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "cutweave/pictures.h"

namespace cutweave {
namespace {

using Pictures = std::vector<std::optional<PictureSignature>>;

std::vector<Scene> RandomScenes(std::mt19937& random, int count, int longest) {
  std::uniform_int_distribution<int> length(1, longest);
  std::vector<Scene> scenes;
  std::int32_t start = 0;
  for (int k = 0; k < count; ++k) {
    const std::int32_t end = start + length(random);
    scenes.push_back({start, end});
    start = end;
  }
  return scenes;
}

// A unit-length signature of random cells; unrelated to any other drawn.
PictureSignature RandomSignature(std::mt19937& random) {
  std::normal_distribution<double> cell(0, 1);
  std::vector<double> cells(PictureSignature::Size * PictureSignature::Size);
  double mean = 0, squares = 0;
  for (double& value : cells) mean += value = cell(random);
  mean /= static_cast<double>(cells.size());
  for (double value : cells) squares += (value - mean) * (value - mean);
  PictureSignature signature;
  for (std::size_t k = 0; k < cells.size(); ++k)
    signature.cells[k] = static_cast<float>((cells[k] - mean) / std::sqrt(squares));
  return signature;
}

// Signatures drawn from a few shots, some missing, so that scenes repeat, match and lack pictures.
Pictures RandomPictures(std::mt19937& random, std::size_t count, const std::vector<PictureSignature>& shots) {
  std::uniform_int_distribution<std::size_t> pick(0, shots.size());
  Pictures pictures;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t shot = pick(random);
    pictures.push_back(shot == shots.size() ? std::nullopt : std::optional(shots[shot]));
  }
  return pictures;
}

// What a row of two sides adds for its pictures, by the header's words.
std::int64_t Term(const Pictures& first, std::size_t i, const Pictures& second, std::size_t j, std::int32_t weight) {
  if (!first[i] || !second[j]) return 0;
  return std::int64_t{weight} * (PictureDistance(*first[i], *second[j]) - PictureDistancePivot);
}

struct Problem {
  std::vector<Scene> first, second;
  Pictures firstPictures, secondPictures;
  AlignmentCosts costs;
  std::int32_t weight;
};

// The cheapest cost of aligning first scenes from i with second scenes from j, over every alignment.
std::int64_t CheapestRest(const Problem& p, std::size_t i, std::size_t j) {
  if (i == p.first.size() && j == p.second.size()) return 0;
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  const auto consider = [&](std::int64_t step, std::size_t nextI, std::size_t nextJ) {
    best = std::min(best, step + CheapestRest(p, nextI, nextJ));
  };
  const auto square = [](std::int64_t d) { return d * d; };
  if (i < p.first.size() && j < p.second.size())
    consider(square(SceneLength(p.first[i]) - SceneLength(p.second[j])) +
                 Term(p.firstPictures, i, p.secondPictures, j, p.weight),
             i + 1, j + 1);
  if (i < p.first.size()) consider(p.costs.skipcost, i + 1, j);
  if (j < p.second.size()) consider(p.costs.skipcost, i, j + 1);
  if (i + 1 < p.first.size() && j < p.second.size())
    consider(p.costs.mergecost +
                 square(std::int64_t{p.first[i + 1].end} - p.first[i].start - SceneLength(p.second[j])) +
                 std::min(Term(p.firstPictures, i, p.secondPictures, j, p.weight),
                          Term(p.firstPictures, i + 1, p.secondPictures, j, p.weight)),
             i + 2, j + 1);
  if (j + 1 < p.second.size() && i < p.first.size())
    consider(p.costs.mergecost +
                 square(std::int64_t{p.second[j + 1].end} - p.second[j].start - SceneLength(p.first[i])) +
                 std::min(Term(p.firstPictures, i, p.secondPictures, j, p.weight),
                          Term(p.firstPictures, i, p.secondPictures, j + 1, p.weight)),
             i + 1, j + 2);
  return best;
}

TEST(AlignWithPictures, IsAlignWithoutAPictureTerm) {
  std::mt19937 random(31);
  std::uniform_int_distribution<int> count(0, 40), cost(-30, 60);
  for (int round = 0; round < 200; ++round) {
    const auto first = RandomScenes(random, count(random), 30);
    const auto second = RandomScenes(random, count(random), 30);
    const AlignmentCosts costs{cost(random), cost(random)};
    const Alignment expected = Align(first, second, costs);
    const std::vector<PictureSignature> shots = {RandomSignature(random), RandomSignature(random)};
    const Pictures firstPictures = RandomPictures(random, first.size(), shots);
    const Pictures secondPictures = RandomPictures(random, second.size(), shots);
    const Alignment unweighed = AlignWithPictures(first, second, costs, firstPictures, secondPictures, 0);
    const Alignment unsigned_ =
        AlignWithPictures(first, second, costs, Pictures(first.size()), Pictures(second.size()), 9);
    for (const Alignment* alignment : {&unweighed, &unsigned_}) {
      EXPECT_EQ(alignment->rows, expected.rows) << "round " << round;
      EXPECT_EQ(alignment->totalCost, expected.totalCost) << "round " << round;
    }
  }
  // The 64-bit sums saturate as Align's do on the widest scenes.
  const std::int32_t most = std::numeric_limits<std::int32_t>::max(), least = std::numeric_limits<std::int32_t>::min();
  const std::vector<Scene> wide = {{least, 0}, {0, most}}, narrow = {{0, 1}, {1, 2}, {2, 3}};
  const Alignment saturated = AlignWithPictures(wide, narrow, {}, Pictures(2), Pictures(3), 4);
  EXPECT_EQ(saturated.rows, Align(wide, narrow).rows);
  EXPECT_EQ(saturated.totalCost, Align(wide, narrow).totalCost);
}

TEST(AlignWithPictures, IsTheCheapestAlignmentWithTheTermAndItsRowsAddUpToIt) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> count(0, 6), cost(0, 40), weight(1, 8);
  for (int round = 0; round < 300; ++round) {
    const std::vector<PictureSignature> shots = {RandomSignature(random), RandomSignature(random),
                                                 RandomSignature(random)};
    Problem p{RandomScenes(random, count(random), 12),
              RandomScenes(random, count(random), 12),
              {},
              {},
              {cost(random), cost(random)},
              weight(random)};
    p.firstPictures = RandomPictures(random, p.first.size(), shots);
    p.secondPictures = RandomPictures(random, p.second.size(), shots);
    const Alignment alignment =
        AlignWithPictures(p.first, p.second, p.costs, p.firstPictures, p.secondPictures, p.weight);
    EXPECT_EQ(alignment.totalCost, CheapestRest(p, 0, 0)) << "round " << round;
    std::int64_t sum = 0;
    for (const AlignmentRow& row : alignment.rows) sum += row.cost;
    EXPECT_EQ(sum, alignment.totalCost) << "round " << round;
  }
}

// Two equal-length scenes swapped: lengths pair them crosswise, the pictures
// pair the one that can be paired in order and leave the other one-sided.
TEST(AlignWithPictures, PairsSwappedScenesOfEqualLengthByTheirPictures) {
  std::mt19937 random(3);
  const PictureSignature a = RandomSignature(random), b = RandomSignature(random);
  const std::vector<Scene> scenes = {{0, 30}, {30, 60}};
  const Alignment byLengths = Align(scenes, scenes);
  ASSERT_EQ(byLengths.rows.size(), 2u);
  const Alignment byPictures =
      AlignWithPictures(scenes, scenes, {}, Pictures{a, b}, Pictures{b, a}, DefaultPictureWeight);
  ASSERT_EQ(byPictures.rows.size(), 3u);
  EXPECT_EQ(byPictures.rows[0].kind, RowKind::SecondOnly);
  EXPECT_EQ(byPictures.rows[1].kind, RowKind::Match);
  EXPECT_EQ(byPictures.rows[1].firstScenes, (SceneIndices{0, 1}));
  EXPECT_EQ(byPictures.rows[1].secondScenes, (SceneIndices{1, 1}));
  EXPECT_EQ(byPictures.rows[2].kind, RowKind::FirstOnly);
}

TEST(AlignWithPictures, RefusesPicturesThatDoNotFitTheListsAndAWeightOutOfRange) {
  const std::vector<Scene> scenes = {{0, 10}, {10, 20}};
  EXPECT_THROW(AlignWithPictures(scenes, scenes, {}, Pictures(1), Pictures(2), 1), std::invalid_argument);
  EXPECT_THROW(AlignWithPictures(scenes, scenes, {}, Pictures(2), Pictures(3), 1), std::invalid_argument);
  EXPECT_THROW(AlignWithPictures(scenes, scenes, {}, Pictures(2), Pictures(2), -1), std::invalid_argument);
  EXPECT_THROW(AlignWithPictures(scenes, scenes, {}, Pictures(2), Pictures(2), MaxPictureWeight + 1),
               std::invalid_argument);
}

}  // namespace
}  // namespace cutweave
