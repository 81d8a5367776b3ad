// Tests of the comparison frame plan: sample offsets, layout and out-of-range requests.
#include "cutweave/frame_plan.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace cutweave {
namespace {

// Checks which source frame each output frame of a comparison shows. A pair fills eight output
// frames, four samples of its first scene and then four of its second. Sample e lies at start + e
// * (length - 1) / 3, with the division truncating toward zero. An absent side and a number
// outside the plan both give a blank frame. The helpers below build the expected values that the
// tests compare with the result of MapComparisonFrame.
constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

ComparisonFrame First(std::int32_t frame) { return {FrameSource::FirstClip, frame}; }
ComparisonFrame Second(std::int32_t frame) { return {FrameSource::SecondClip, frame}; }
constexpr ComparisonFrame Blank{FrameSource::Blank, 0};

struct OffsetCase {
  std::int32_t length;
  std::int32_t offsets[SamplesPerSide];
};

TEST(ComparisonFramePlan, SampleOffsetsFollowTheSceneLength) {
  // Multiplication before division: length 3 gives 0, 0, 1, 2 and not 0, 0, 0, 2.
  const OffsetCase cases[] = {
      {0, {0, 0, 0, -1}},   {1, {0, 0, 0, 0}},    {2, {0, 0, 0, 1}},      {3, {0, 0, 1, 2}},
      {4, {0, 1, 2, 3}},    {7, {0, 2, 4, 6}},    {100, {0, 33, 66, 99}}, {-5, {0, -2, -4, -6}},
  };
  // The negative start shows whether the offset is rounded by itself. For length 3 at -300, sample
  // 1 is -300 + 2 / 3 = -300, whereas dividing the whole sum, -898 / 3, would give -299.
  for (const std::int32_t start : {0, 1000, -300}) {
    for (const OffsetCase& c : cases) {
      const Scene scene{start, start + c.length};
      const std::vector<AlignedPair> pairs = {{true, true, scene, scene}};
      for (std::int32_t e = 0; e < SamplesPerSide; ++e) {
        EXPECT_EQ(MapComparisonFrame(pairs, e), First(start + c.offsets[e]))
            << "start " << start << ", length " << c.length << ", sample " << e;
        EXPECT_EQ(MapComparisonFrame(pairs, SamplesPerSide + e), Second(start + c.offsets[e]))
            << "start " << start << ", length " << c.length << ", sample " << e;
      }
    }
  }
}

TEST(ComparisonFramePlan, ServesTheWorkedTwoPairExample) {
  const std::vector<AlignedPair> pairs = {
      {true, true, {120, 220}, {40, 43}},
      {true, false, {220, 221}, {}},
  };
  // The first scene has length 100 and so the offsets 0, 33, 66 and 99; the second has length 3
  // and the offsets 0, 0, 1 and 2. A scene of one frame repeats that frame four times.
  const ComparisonFrame expected[] = {
      First(120), First(153), First(186), First(219), Second(40), Second(40), Second(41), Second(42),
      First(220), First(220), First(220), First(220), Blank,      Blank,      Blank,      Blank,
  };
  ASSERT_EQ(ComparisonFrameCount(pairs), 16);
  for (std::int32_t n = 0; n < 16; ++n) {
    EXPECT_EQ(MapComparisonFrame(pairs, n), expected[n]) << "output frame " << n;
  }
}

TEST(ComparisonFramePlan, AbsentSideIsBlankWhateverItsBounds) {
  const std::vector<AlignedPair> pairs = {
      {false, true, {5, 50}, {10, 14}},
      {true, false, {0, 4}, {70, 90}},
  };
  // Scenes of length 4 have the offsets 0 to 3, so the present sides can be checked with plain
  // sums. The absent sides carry usable bounds on purpose: the flag alone must decide.
  for (std::int32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(MapComparisonFrame(pairs, n), Blank) << n;
    EXPECT_EQ(MapComparisonFrame(pairs, 4 + n), Second(10 + n)) << n;
    EXPECT_EQ(MapComparisonFrame(pairs, 8 + n), First(n)) << n;
    EXPECT_EQ(MapComparisonFrame(pairs, 12 + n), Blank) << n;
  }
}

TEST(ComparisonFramePlan, FrameNumbersOutsideTheCountAreBlank) {
  const Scene scene{0, 100};
  const std::vector<AlignedPair> pairs = {{true, true, scene, scene}};
  // One pair covers 0 to 7. Integer division takes -1 and -7 to pair 0, so a check of the pair
  // index alone would let them through; -8 is the first to reach pair -1.
  for (const std::int32_t n : {-1, -7, -8, -9, 8, 9, 1000, Min32, Max32}) {
    EXPECT_EQ(MapComparisonFrame(pairs, n), Blank) << "output frame " << n;
  }
  EXPECT_EQ(MapComparisonFrame({}, 0), Blank);
}

TEST(ComparisonFramePlan, ExtremeScenesStayInsideThe32BitRange) {
  struct ExtremeCase {
    Scene scene;
    std::int32_t frames[SamplesPerSide];
  };
  // In the first case length - 1 is 4294967294, so sample 1 is 4294967294 / 3 = 1431655764 past
  // the start. In the backward case length - 1 is -4294967296, which puts the last sample one
  // below the minimum, so it is clamped as well.
  const ExtremeCase cases[] = {
      // Three times (length - 1) overflows 32 bits; the 64-bit product is exact.
      {{Min32, Max32}, {Min32, Min32 + 1431655764, Min32 + 2863311529, Max32 - 1}},
      {{Max32, Min32}, {Max32, Max32 - 1431655765, Max32 - 2863311530, Min32}},
      // The last sample of a scene ending at the minimum is clamped to it.
      {{Min32, Min32}, {Min32, Min32, Min32, Min32}},
  };
  for (const ExtremeCase& c : cases) {
    const std::vector<AlignedPair> pairs = {{true, false, c.scene, {}}};
    for (std::int32_t e = 0; e < SamplesPerSide; ++e) {
      EXPECT_EQ(MapComparisonFrame(pairs, e), First(c.frames[e]))
          << "scene {" << c.scene.start << ", " << c.scene.end << "}, sample " << e;
    }
  }
}

TEST(ComparisonFramePlan, CountsEightFramesPerPair) {
  EXPECT_EQ(ComparisonFrameCount({}), 0);
  // No scene is filled in here, so the count depends on the number of pairs and not on their
  // content.
  EXPECT_EQ(ComparisonFrameCount(std::vector<AlignedPair>(1)), 8);
  EXPECT_EQ(ComparisonFrameCount(std::vector<AlignedPair>(3)), 24);
}

}  // namespace
}  // namespace cutweave
