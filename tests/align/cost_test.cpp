// Tests of the saturating cost arithmetic at the limits of its inputs.
#include "align/cost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace cutweave {
namespace {

// Scene bounds are 32-bit, so these two values give the longest scene, 2^32 - 1 frames, which only
// a wider cost type can hold.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

TEST(CostTest, SumsSaturateAtBothLimits) {
  EXPECT_EQ(SaturatingAdd(CostMax, 1), CostMax);
  EXPECT_EQ(SaturatingAdd(CostMax - 1, 1), CostMax);
  EXPECT_EQ(SaturatingAdd(CostMin, -1), CostMin);
  // Operands of opposite sign cannot overflow, so the two limits add up to exactly -1.
  EXPECT_EQ(SaturatingAdd(CostMax, CostMin), -1);
  EXPECT_EQ(SaturatingAdd(-5, 3), -2);
  EXPECT_EQ(SaturatingSubtract(CostMin, 1), CostMin);
  EXPECT_EQ(SaturatingSubtract(CostMax, -1), CostMax);
  EXPECT_EQ(SaturatingSubtract(3, 5), -2);
}

// 3,037,000,499 is the largest integer whose square fits in a signed 64-bit value; the square of
// the next one is already past the limit.
TEST(CostTest, SquaresSaturateOnlyPastTheLimit) {
  EXPECT_EQ(SaturatingSquare(3'037'000'499), Cost{3'037'000'499} * 3'037'000'499);
  EXPECT_EQ(SaturatingSquare(3'037'000'500), CostMax);
  EXPECT_EQ(SaturatingSquare(-3'037'000'500), CostMax);
  // CostMin has no positive counterpart in its type, so negating it before squaring would
  // overflow.
  EXPECT_EQ(SaturatingSquare(CostMin), CostMax);
  EXPECT_EQ(SaturatingSquare(-4), 16);
}

TEST(CostTest, LengthsOfExtremeScenesAreExact) {
  EXPECT_EQ(SceneLength(Scene{kIntMin, kIntMax}), Cost{4'294'967'295});
  EXPECT_EQ(SceneLength(Scene{kIntMax, kIntMin}), Cost{-4'294'967'295});
  // The span runs from the first scene's start to the second's end; the inner bounds 0 and 5 play
  // no part.
  EXPECT_EQ(SpanLength(Scene{kIntMin, 0}, Scene{5, kIntMax}), Cost{4'294'967'295});
  EXPECT_EQ(LengthDifference(4'294'967'295, -4'294'967'295), Cost{8'589'934'590});
}

TEST(CostTest, MoveCostsOfExtremeScenesSaturateInsteadOfWrapping) {
  EXPECT_EQ(MatchCost(10, 16), 36);
  EXPECT_EQ(MatchCost(4'294'967'295, -4'294'967'295), CostMax);
  EXPECT_EQ(MergeCost(25, 100, 100), 25);
  // The squared difference saturates before the negative mergecost is added, so the result lies
  // below CostMax.
  EXPECT_EQ(MergeCost(kIntMin, 4'294'967'295, -4'294'967'295), CostMax + Cost{kIntMin});
  EXPECT_EQ(MergeCost(kIntMax, 8, 10), Cost{kIntMax} + 4);
  EXPECT_EQ(SkipCost(kIntMin), Cost{kIntMin});
}

}  // namespace
}  // namespace cutweave
