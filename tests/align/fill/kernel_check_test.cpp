// The kernel checker: every fill kernel against the reference kernel, byte for byte, on seeded random input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "align/fill/bounds.h"
#include "align/fill/fast_fill.h"
#include "align/fill/kernels.h"
#include "align/fill/run_kernel.h"
#include "align/fill/sse2_key32_row.h"
#include "align/fill/sse2_key_row.h"
#include "tests/align/fill/random_lists.h"
#include "tests/align/fill/same_codes.h"

namespace cutweave {
namespace {

using testing::ExpectSameCodes;
using testing::FillCase;
using testing::LargestAcceptedSkipcost;
using testing::RandomCostCases;
using testing::RandomList;
using testing::RealisticCases;
using testing::TinyAndNarrowCases;
using testing::UniformList;

struct CheckedKernel {
  std::string name;
  bool runs;
  KernelFunction fill;
};

void PrintTo(const CheckedKernel& kernel, std::ostream* out) { *out << kernel.name; }

// Every kernel; the portable ones are the lane kernels' logic built for the
// baseline instruction set, so that both widths are checked on any CPU.
std::vector<CheckedKernel> Kernels() {
  return {
      {"Sse2", true, FillSse2},
      {"Avx2", FastFillSupports(FillKernel::Avx2), FillAvx2},
      {"Avx512", FastFillSupports(FillKernel::Avx512), FillAvx512},
      {"Portable8", true, FillPortable8},
      {"Portable16", true, FillPortable16},
      {"PortableNarrow16", true, FillPortableNarrow16},
      {"PortableNarrow32", true, FillPortableNarrow32},
      {"PortableWave16", true, FillPortableWave16},
      {"PortableWave32", true, FillPortableWave32},
  };
}

// The bytes of a grid's rows, the slack after them left out: a kernel may
// scribble there, and its caller clears it.
std::vector<std::uint8_t> RowBytesOf(MoveGrid& moves, std::int32_t rows) {
  return {moves.RowBytes(0), moves.RowBytes(0) + moves.RowStride() * static_cast<std::size_t>(rows)};
}

class KernelCheckTest : public ::testing::TestWithParam<CheckedKernel> {
 protected:
  void SetUp() override {
    if (!GetParam().runs) GTEST_SKIP() << "this CPU lacks the " << GetParam().name << " kernel's instructions";
  }

  // Runs the kernel and the reference on the same input, which the bounds
  // must accept, and compares every byte of the move grid (ties and unused
  // half bytes included) and the final cost.
  static void Check(const FillCase& fill) {
    ExpectSameAsReference(fill.first, fill.second, fill.skipcost, fill.mergecost, fill.label);
  }

  static void ExpectSameAsReference(const SceneList& first, const SceneList& second, std::int32_t skipcost,
                                    std::int32_t mergecost, const std::string& label) {
    SCOPED_TRACE(label);
    std::optional<KernelInput> referenceInput = KernelInput::Prepare(first, second, skipcost, mergecost);
    std::optional<KernelInput> kernelInput = KernelInput::Prepare(first, second, skipcost, mergecost);
    ASSERT_TRUE(referenceInput && kernelInput) << "the bounds refuse this input, so no kernel would run on it";
    const auto cols = static_cast<std::int32_t>(first.size());
    const auto rows = static_cast<std::int32_t>(second.size());
    MoveGrid expected(cols, rows);
    MoveGrid moves(cols, rows);
    const Cost expectedCost = FillReference(referenceInput->TableFor(expected));
    EXPECT_EQ(GetParam().fill(kernelInput->TableFor(moves)), expectedCost);
    ExpectSameCodes(moves, expected, cols, rows);
    EXPECT_EQ(RowBytesOf(moves, rows), RowBytesOf(expected, rows));
  }
};

INSTANTIATE_TEST_SUITE_P(EveryKernel, KernelCheckTest, ::testing::ValuesIn(Kernels()),
                         [](const ::testing::TestParamInfo<CheckedKernel>& kernel) { return kernel.param.name; });

TEST_P(KernelCheckTest, TinyAndNarrowTables) {
  for (const FillCase& fill : TinyAndNarrowCases()) Check(fill);
}

TEST_P(KernelCheckTest, RandomListsAndCosts) {
  int narrow = 0;
  for (const FillCase& fill : RandomCostCases(120)) {
    if (NarrowLaneDifferenceCap(fill.first, fill.second, fill.skipcost, fill.mergecost)) ++narrow;
    Check(fill);
  }
  EXPECT_GE(narrow, 25) << "too few rounds ran in 16-bit keys";
}

// The anti-diagonal fills run in strips of 16 or 32 rows and write each
// row's codes 32 bytes at a time, the first and last of them in part:
// tables whose rows end a strip exactly, leave one row over or one short,
// and whose rows end just before, on and after those 32 bytes, with costs
// whose clamp T is 7 (both strip widths), 8 (only the strips of 32) and
// one with a negative skipcost.
TEST_P(KernelCheckTest, StripAndChunkEdges) {
  std::mt19937 random(23);
  const std::uniform_int_distribution<int> length(0, 60);
  const std::uniform_int_distribution<int> gap(-2, 2);
  for (const auto& [skipcost, mergecost] : {std::pair{20, 25}, std::pair{28, 25}, std::pair{-5, 10}}) {
    for (const std::size_t cols : {3u, 4u, 5u, 31u, 32u, 33u, 34u, 63u, 64u, 65u, 66u, 124u, 125u, 129u, 130u}) {
      for (const std::size_t rows : {18u, 19u, 33u, 34u, 35u, 50u, 66u, 67u, 98u}) {
        const auto first = RandomList(random, cols - 1, length, gap);
        const auto second = RandomList(random, rows - 1, length, gap);
        ExpectSameAsReference(first, second, skipcost, mergecost,
                              std::to_string(cols) + " x " + std::to_string(rows) + ", skipcost " +
                                  std::to_string(skipcost));
      }
    }
  }
}

TEST_P(KernelCheckTest, RealisticLists) {
  for (const FillCase& fill : RealisticCases(300)) Check(fill);
}

// Scenes up to 60,000 frames and the largest skipcost the bounds accept, so
// that costs, clamped squares and the scan's offsets come near the 32-bit
// limit the bounds promise.
TEST_P(KernelCheckTest, CostsAtTheBoundsLimit) {
  std::mt19937 random(5);
  for (const std::int32_t mergecost : {25, -1000, 1 << 29}) {
    for (int round = 0; round < 4; ++round) {
      const auto first = UniformList(random, 40, 0, 60'000);
      const auto second = UniformList(random, 37, 0, 60'000);
      ASSERT_TRUE(LaneDifferenceCap(first, second, 0, mergecost).has_value());
      const std::int64_t accepted = LargestAcceptedSkipcost(std::int64_t{1} << 31, [&](std::int32_t skipcost) {
        return LaneDifferenceCap(first, second, skipcost, mergecost).has_value();
      });
      ExpectSameAsReference(first, second, static_cast<std::int32_t>(accepted), mergecost,
                            "skipcost " + std::to_string(accepted) + ", mergecost " + std::to_string(mergecost));
    }
  }
}

// Scenes of up to 16,383 frames, so that spans of two come near the 32,767
// the 16-bit keys take, and the largest skipcost their bounds accept (and
// its negative half); the keys then come near the 16-bit limit.
TEST_P(KernelCheckTest, KeysAtTheNarrowBoundsLimit) {
  std::mt19937 random(11);
  for (const std::int32_t mergecost : {25, 0, -10, 300}) {
    for (const int longest : {40, 16'383}) {
      const auto first = UniformList(random, 70, 0, longest);
      const auto second = UniformList(random, 67, 0, longest);
      ASSERT_TRUE(NarrowLaneDifferenceCap(first, second, 0, mergecost).has_value());
      const std::int64_t accepted = LargestAcceptedSkipcost(1 << 15, [&](std::int32_t skipcost) {
        return NarrowLaneDifferenceCap(first, second, skipcost, mergecost).has_value();
      });
      for (const std::int64_t skipcost : {accepted, -accepted / 2}) {
        ExpectSameAsReference(first, second, static_cast<std::int32_t>(skipcost), mergecost,
                              "skipcost " + std::to_string(skipcost) + ", mergecost " + std::to_string(mergecost));
      }
    }
  }
}

#if defined(__SSE2__)
// Scenes of 30,000 to 70,000 frames, beyond the 16-bit lengths of the lane
// kernels' keys, and a second version of them with scenes dropped and
// lengths jittered, so that matches and merges win; the SSE2 kernel still
// fills these in 16-bit keys, its lengths' differences taken in 32 bits and
// saturated, up to the largest skipcost its bound accepts.
TEST_P(KernelCheckTest, LongScenesInKeysOfWideLengths) {
  std::mt19937 random(13);
  std::uniform_int_distribution<std::int32_t> jitter(-40, 40);
  for (const std::int32_t mergecost : {25, -10, 300}) {
    const std::int64_t accepted = LargestAcceptedSkipcost(
        1 << 15, [mergecost](std::int32_t skipcost) { return Sse2KeyCap(skipcost, mergecost) != 0; });
    for (const std::int64_t skipcost : {std::int64_t{20}, accepted, -accepted / 2}) {
      const auto first = UniformList(random, 60, 30'000, 70'000);
      SceneList second{first.front()};
      std::int32_t at = 0;
      for (std::size_t k = 1; k < first.size(); ++k) {
        if (k % 13 == 5) continue;
        const auto length = static_cast<std::int32_t>(SceneLength(first[k])) + jitter(random);
        second.push_back({at, at + length});
        at += length;
      }
      const auto cost = static_cast<std::int32_t>(skipcost);
      ASSERT_FALSE(NarrowLaneDifferenceCap(first, second, cost, mergecost).has_value());
      ASSERT_NE(Sse2KeyCap(cost, mergecost), 0);
      ExpectSameAsReference(first, second, cost, mergecost,
                            "skipcost " + std::to_string(skipcost) + ", mergecost " + std::to_string(mergecost));
    }
  }
}

// Costs beyond the SSE2 kernel's 16-bit keys: from just past them to the
// largest its 32-bit keys take, and just past those, where it fills in
// 64 bits. Short scenes, so that every kind of move wins somewhere, and
// few of them where the costs are extreme, so that the 32-bit cost rows
// hold them.
TEST_P(KernelCheckTest, CostsOfKeysIn32Bits) {
  std::mt19937 random(17);
  for (const std::int32_t mergecost : {25, -1000, 1'000'000}) {
    const std::int64_t accepted16 = LargestAcceptedSkipcost(
        1 << 15, [mergecost](std::int32_t skipcost) { return Sse2KeyCap(skipcost, mergecost) != 0; });
    const std::int64_t accepted32 = LargestAcceptedSkipcost(
        std::int64_t{1} << 30, [mergecost](std::int32_t skipcost) { return Sse2Key32Cap(skipcost, mergecost) != 0; });
    for (const std::int64_t skipcost :
         {accepted16 + 1, 5 * accepted16 + 100, accepted32, -accepted32 / 3, accepted32 + 1}) {
      const auto cost = static_cast<std::int32_t>(skipcost);
      const bool extreme = skipcost > 10'000 || skipcost < -10'000;
      const auto first = UniformList(random, extreme ? 12 : 50, 0, 400);
      const auto second = UniformList(random, extreme ? 11 : 47, 0, 400);
      ASSERT_EQ(Sse2KeyCap(cost, mergecost), 0);
      ASSERT_EQ(Sse2Key32Cap(cost, mergecost) != 0, skipcost != accepted32 + 1);
      ASSERT_TRUE(LaneDifferenceCap(first, second, cost, mergecost).has_value());
      ExpectSameAsReference(first, second, cost, mergecost,
                            "skipcost " + std::to_string(skipcost) + ", mergecost " + std::to_string(mergecost));
    }
  }
}
#endif

}  // namespace
}  // namespace cutweave
