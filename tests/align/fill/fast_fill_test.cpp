// Checks every way through the fast fill (each kernel through the table, the exact fill, the
// reference kernel) cell by cell against the generic fill of the table.
#include "align/fill/fast_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "align/alignment_table.h"
#include "align/fill/bounds.h"
#include "align/fill/exact.h"
#include "align/fill/run_kernel.h"
#include "align/fill/kernels.h"
#include "tests/align/fill/random_lists.h"
#include "tests/align/fill/same_codes.h"

namespace cutweave {
namespace {

using testing::ExpectSameCodes;
using testing::FillCase;
using testing::LargestAcceptedSkipcost;
using testing::RandomCostCases;
using testing::RealisticCases;
using testing::TinyAndNarrowCases;
using testing::UniformList;

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();

using GridFill = std::function<Cost(const SceneList&, const SceneList&, std::int32_t, std::int32_t, MoveGrid&)>;

struct KernelCase {
  std::string name;
  bool runs;
  GridFill fill;
  std::optional<FillKernel> tableKernel;  // set when the fill runs through a table
};

void PrintTo(const KernelCase& kernel, std::ostream* out) { *out << kernel.name; }

GridFill ThroughTable(FillKernel kernel) {
  return [kernel](const SceneList& first, const SceneList& second, std::int32_t skipcost,
                  std::int32_t mergecost, MoveGrid& moves) {
    const AlignmentTable table(first, second, skipcost, mergecost, kernel);
    moves = table.Moves();
    return table.BestCost();
  };
}

GridFill ThroughKernel(KernelFunction kernel) {
  return [kernel](const SceneList& first, const SceneList& second, std::int32_t skipcost,
                  std::int32_t mergecost, MoveGrid& moves) {
    return RunKernel(kernel, first, second, skipcost, mergecost, moves);
  };
}

GridFill Exact() {
  return [](const SceneList& first, const SceneList& second, std::int32_t skipcost, std::int32_t mergecost,
            MoveGrid& moves) { return FillExact(first, second, skipcost, mergecost, moves); };
}

KernelCase TableCase(std::string name, FillKernel kernel) {
  return {std::move(name), FastFillSupports(kernel), ThroughTable(kernel), kernel};
}

// Every way of filling: each dispatch path forced through the table, the
// exact fill alone, and the reference kernel that the kernel checker holds
// every other kernel to.
std::vector<KernelCase> Kernels() {
  return {
      TableCase("Sse2", FillKernel::Sse2),
      TableCase("Avx2", FillKernel::Avx2),
      TableCase("Avx512", FillKernel::Avx512),
      TableCase("Auto", FillKernel::Auto),
      {"Exact", true, Exact(), std::nullopt},
      {"Reference", true, ThroughKernel(FillReference), std::nullopt},
  };
}

std::vector<std::uint8_t> BytesOf(const MoveGrid& moves) {
  // RowBytes is the grid's only view of its bytes; nothing is written.
  MoveGrid& grid = const_cast<MoveGrid&>(moves);
  return {grid.RowBytes(0), grid.RowBytes(0) + grid.ByteSize()};
}

class FastFillKernelTest : public ::testing::TestWithParam<KernelCase> {
 protected:
  void SetUp() override {
    if (!GetParam().runs) GTEST_SKIP() << "this CPU lacks the " << GetParam().name << " kernel's instructions";
  }

  // Compares the kernel's fill with the generic fill: each cell's code,
  // every byte of the grid (unused half bytes and slack included), the final
  // cost and, through a table, the path and the costs of cells.
  static void Check(const FillCase& fill) {
    ExpectSameAsGeneric(fill.first, fill.second, fill.skipcost, fill.mergecost, fill.label);
  }

  static void ExpectSameAsGeneric(const SceneList& first, const SceneList& second, std::int32_t skipcost,
                                  std::int32_t mergecost, const std::string& label) {
    SCOPED_TRACE(label);
    const KernelCase& kernel = GetParam();
    const AlignmentTable generic(first, second, skipcost, mergecost, FillKernel::Generic);
    const MoveGrid& expected = generic.Moves();
    const auto cols = static_cast<std::int32_t>(first.size());
    const auto rows = static_cast<std::int32_t>(second.size());
    MoveGrid moves(cols, rows);
    EXPECT_EQ(kernel.fill(first, second, skipcost, mergecost, moves), generic.BestCost());
    ExpectSameCodes(moves, expected, cols, rows);
    EXPECT_EQ(BytesOf(moves), BytesOf(expected));
    if (!kernel.tableKernel) return;
    const AlignmentTable fast(first, second, skipcost, mergecost, *kernel.tableKernel);
    EXPECT_EQ(fast.BestPath(), generic.BestPath());
    EXPECT_EQ(fast.CellCost(cols - 1, rows - 1), generic.BestCost());
    EXPECT_EQ(fast.CellCost(cols / 2, rows / 2), generic.CellCost(cols / 2, rows / 2));
  }
};

INSTANTIATE_TEST_SUITE_P(EveryKernel, FastFillKernelTest, ::testing::ValuesIn(Kernels()),
                         [](const ::testing::TestParamInfo<KernelCase>& kernel) { return kernel.param.name; });

TEST_P(FastFillKernelTest, TinyAndNarrowTablesMatchTheGenericFill) {
  for (const FillCase& fill : TinyAndNarrowCases()) Check(fill);
}

TEST_P(FastFillKernelTest, RandomListsAndCostsMatchTheGenericFill) {
  for (const FillCase& fill : RandomCostCases(60)) Check(fill);
}

TEST_P(FastFillKernelTest, RealisticListsMatchTheGenericFill) {
  for (const FillCase& fill : RealisticCases(150)) Check(fill);
}

// Rows whose codes take 2 KiB are padded apart, so a row's last block and
// the padding after it must be left as the generic fill leaves them: an odd
// and an even width of one stride, over more rows than one strip of lanes.
TEST_P(FastFillKernelTest, RowsOfAPaddedStrideMatchTheGenericFill) {
  std::mt19937 random(77);
  for (const std::size_t cols : {4095u, 4096u}) {
    const SceneList first = UniformList(random, cols - 1, 1, 30);
    const SceneList second = UniformList(random, 69, 1, 30);
    ASSERT_GT(MoveGrid(static_cast<std::int32_t>(cols), 1).RowStride(), (cols + 1) / 2);
    ExpectSameAsGeneric(first, second, 20, 25, std::to_string(cols) + " columns");
  }
}

// Scene bounds anywhere in the 32-bit range: lengths, squares and sums leave
// the lanes, the exact path must take over, and saturation must agree.
TEST_P(FastFillKernelTest, HostileBoundsAndCostsMatchTheGenericFill) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<std::int32_t> any(Int32Min, Int32Max);
  const auto hostileList = [&](std::size_t count) {
    SceneList list{{0, 0}};
    for (std::size_t k = 0; k < count; ++k) list.push_back({any(random), any(random)});
    return list;
  };
  const std::vector<std::pair<std::int32_t, std::int32_t>> costs = {
      {20, 25}, {Int32Max, Int32Max}, {Int32Min, Int32Min}, {Int32Max, Int32Min}, {Int32Min, Int32Max}, {-1, 0}};
  for (const auto& [skipcost, mergecost] : costs) {
    const auto first = hostileList(23);
    const auto second = hostileList(19);
    ExpectSameAsGeneric(first, second, skipcost, mergecost,
                          "costs " + std::to_string(skipcost) + ", " + std::to_string(mergecost));
  }
}

// The largest skipcost the bounds accept for a table, found by bisection:
// the fill at that bound runs in 32 bits with values near the limit, one
// more runs the exact path, and both must agree with the generic fill.
// Scenes up to 60,000 frames make the clamped squares as large as the
// bounds allow, so that a bound too loose overflows a kernel's costs.
TEST_P(FastFillKernelTest, CostsAtTheLaneLimitMatchTheGenericFill) {
  std::mt19937 random(5);
  for (const std::int32_t mergecost : {25, -1000, Int32Max / 4}) {
    for (int round = 0; round < 6; ++round) {
      const auto first = UniformList(random, 40, 0, round % 2 == 0 ? 60'000 : 500);
      const auto second = UniformList(random, 37, 0, round % 2 == 0 ? 60'000 : 500);
      ASSERT_TRUE(LaneDifferenceCap(first, second, 0, mergecost).has_value());
      const std::int64_t accepted = LargestAcceptedSkipcost(Int32Max, [&](std::int32_t skipcost) {
        return LaneDifferenceCap(first, second, skipcost, mergecost).has_value();
      });
      for (const std::int64_t skipcost : {accepted, accepted + 1}) {
        ExpectSameAsGeneric(first, second, static_cast<std::int32_t>(skipcost), mergecost,
                            "skipcost " + std::to_string(skipcost) + ", mergecost " + std::to_string(mergecost));
      }
    }
  }
}

// Lengths just inside and just outside what a lane holds, and around 2^28,
// where the SSE2 kernel stops squaring without a clamp, with short scenes
// beside them so that the huge differences compete with small ones.
TEST_P(FastFillKernelTest, LengthsAtTheLaneLimitMatchTheGenericFill) {
  constexpr std::int32_t Limit = (1 << 30) - 1;
  constexpr std::int32_t Unclamped = 1 << 28;
  for (const std::int32_t huge : {Limit, Limit + 1, -Limit, -Limit - 1, Unclamped - 1, Unclamped,
                                  -Unclamped + 1, -Unclamped}) {
    // Each huge scene's neighbours start where it starts, so that the spans
    // of two neighbours are no longer than the huge length itself.
    const SceneList first = {{0, 0}, {10, 20}, {10, 10 + huge}, {10, 12}, {12, 20}, {20, 30}};
    const SceneList second = {{0, 0}, {5, 15}, {5, 5 + huge}, {5, 12}, {0, 21}, {0, huge}, {0, 30}};
    EXPECT_EQ(LaneDifferenceCap(first, second, 20, 25).has_value(), huge >= -Limit && huge <= Limit);
    ExpectSameAsGeneric(first, second, 20, 25, "huge length " + std::to_string(huge));
  }
}

// The 16-bit keys at the largest skipcost their bounds accept, and one
// more, where the 32-bit lanes take over.
TEST_P(FastFillKernelTest, CostsAtTheNarrowLimitMatchTheGenericFill) {
  std::mt19937 random(8);
  for (const std::int32_t mergecost : {25, 60}) {
    for (const int longest : {60, 16'383}) {
      const auto first = UniformList(random, 45, 0, longest);
      const auto second = UniformList(random, 41, 0, longest);
      ASSERT_TRUE(NarrowLaneDifferenceCap(first, second, 0, mergecost).has_value());
      const std::int64_t accepted = LargestAcceptedSkipcost(1 << 15, [&](std::int32_t skipcost) {
        return NarrowLaneDifferenceCap(first, second, skipcost, mergecost).has_value();
      });
      for (const std::int64_t skipcost : {accepted, accepted + 1}) {
        ExpectSameAsGeneric(first, second, static_cast<std::int32_t>(skipcost), mergecost,
                            "skipcost " + std::to_string(skipcost) + ", mergecost " + std::to_string(mergecost));
      }
    }
  }
}

// The tight clamp: the smallest T with T^2 > max(0, 2 skipcost, 3 skipcost
// - mergecost); the keys take only scenes of 0 to 32,767 frames.
TEST(FastFillTest, NarrowCapIsTheTightClampAndRefusesWhatKeysCannotHold) {
  const SceneList list = {{0, 0}, {0, 10}, {10, 30}, {30, 31}};
  const std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, std::int16_t>> caps = {
      {{20, 25}, 7}, {{0, 0}, 1}, {{10, 100}, 5}, {{-5, -40}, 6}, {{-30, 60}, 1}, {{18, 54}, 7}};
  for (const auto& [costs, cap] : caps) {
    EXPECT_EQ(NarrowLaneDifferenceCap(list, list, costs.first, costs.second), std::optional<std::int16_t>(cap))
        << "skipcost " << costs.first << ", mergecost " << costs.second;
  }
  const SceneList backward = {{0, 0}, {0, 10}, {10, 9}};
  const SceneList backwardSpan = {{0, 0}, {0, 10}, {-50, -40}};
  const SceneList longScene = {{0, 0}, {0, 32'768}};
  const SceneList longSpan = {{0, 0}, {0, 20'000}, {20'000, 40'000}};
  for (const SceneList& refused : {backward, backwardSpan, longScene, longSpan}) {
    EXPECT_FALSE(NarrowLaneDifferenceCap(refused, list, 20, 25));
    EXPECT_FALSE(NarrowLaneDifferenceCap(list, refused, 20, 25));
    EXPECT_TRUE(LaneDifferenceCap(refused, list, 20, 25));
  }
  EXPECT_FALSE(NarrowLaneDifferenceCap(list, list, 2'000, 25));
}

TEST(FastFillTest, LaneCapGrowsWithTheTableAndFailsOnHugeCosts) {
  const SceneList small(11, Scene{0, 10});
  const SceneList large(1001, Scene{0, 10});
  const auto smallCap = LaneDifferenceCap(small, small, 20, 25);
  const auto largeCap = LaneDifferenceCap(large, large, 20, 25);
  ASSERT_TRUE(smallCap && largeCap);
  EXPECT_LT(*smallCap, *largeCap);
  EXPECT_FALSE(LaneDifferenceCap(small, small, Int32Max, 25));
  EXPECT_FALSE(LaneDifferenceCap(small, small, 20, Int32Min));
}

TEST(FastFillTest, GenericKernelAndEmptyListsAreRefused) {
  const SceneList list = {{0, 0}, {0, 10}};
  MoveGrid moves(2, 2);
  EXPECT_THROW(FastFill(list, list, 20, 25, FillKernel::Generic, moves), std::invalid_argument);
  EXPECT_THROW(FastFill(list, SceneList{}, 20, 25, FillKernel::Auto, moves), std::invalid_argument);
}

TEST(FastFillTest, KernelTheCpuLacksIsRefused) {
  const SceneList list = {{0, 0}, {0, 10}};
  MoveGrid moves(2, 2);
  bool anyMissing = false;
  for (const FillKernel kernel : {FillKernel::Avx2, FillKernel::Avx512}) {
    if (FastFillSupports(kernel)) continue;
    anyMissing = true;
    EXPECT_THROW(FastFill(list, list, 20, 25, kernel, moves), std::runtime_error);
  }
  if (!anyMissing) GTEST_SKIP() << "this CPU has every kernel's instructions";
}

TEST(FastFillTest, AutoRunsTheBestSupportedKernel) {
  EXPECT_TRUE(FastFillSupports(BestFastFillKernel()));
  if (FastFillSupports(FillKernel::Avx512)) EXPECT_EQ(BestFastFillKernel(), FillKernel::Avx512);
  else if (FastFillSupports(FillKernel::Avx2)) EXPECT_EQ(BestFastFillKernel(), FillKernel::Avx2);
  else EXPECT_EQ(BestFastFillKernel(), FillKernel::Sse2);
}

}  // namespace
}  // namespace cutweave
