// Alignment by duration: versions at different frame rates aligned scene for scene, rows in each clip's own frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "align/alignment_table.h"
#include "align/duration_alignment.h"
#include "align/path_rows.h"
#include "cutweave/alignment_by_time.h"
#include "cutweave/frame_timing.h"
#include "tests/align/alignment_cases.h"
#include "tests/align/scene_printing.h"
#include "tests/support/test_data.h"

namespace cutweave {
namespace {

using ::testing::ElementsAreArray;
using testing::Both;
using testing::FirstOnly;
using testing::Scenes;
using testing::SecondOnly;

// A list of back-to-back scenes ending at the given bounds, from frame 0.
SceneList FromBounds(const std::vector<std::int32_t>& ends) {
  SceneList list{Scene{}};
  std::int32_t start = 0;
  for (const std::int32_t end : ends) {
    list.push_back({start, end});
    start = end;
  }
  return list;
}

// The pairs AlignByTime gives for two lists with their placeholders; with a
// kernel named, the same alignment by a table filled with that kernel.
AlignedPairList PathByTime(const SceneList& first, const FrameTiming& firstTiming, const SceneList& second,
                           const FrameTiming& secondTiming, FillKernel kernel = FillKernel::Auto) {
  const std::span<const Scene> firstScenes = std::span(first).subspan(1);
  const std::span<const Scene> secondScenes = std::span(second).subspan(1);
  if (kernel == FillKernel::Auto)
    return Pairs(AlignByTime(firstScenes, firstTiming, "first", secondScenes, secondTiming, "second").rows);
  const ScenesInUnits units = InFirstClipFrames(firstScenes, firstTiming, "first", secondScenes, secondTiming, "second");
  const AlignmentTable table(WithPlaceholder(units.first), WithPlaceholder(units.second), 20, 25, kernel);
  Alignment alignment = AlignmentOf(table.BestSteps(), table.BestCost(), {20, 25});
  for (AlignmentRow& row : alignment.rows) row.pair = PairIn(row, firstScenes, secondScenes);
  return Pairs(alignment.rows);
}

TEST(DurationAlignmentTest, TheFirstClipsFramesAreTheUnitAndBoundsRoundOnce) {
  using Plain = std::vector<Scene>;
  const Plain list{{0, 5}, {5, 10}, {10, 16}};
  // Second clip at 30000/1001, unit a frame at 24000/1001: bound b is 0.8 b units.
  const Plain units = InTimeUnits(list, FrameTiming::ConstantRate(30000, 1001), MakeSeconds(1001, 24000), "x");
  EXPECT_EQ(units, Plain({{0, 4}, {4, 8}, {8, 13}}));
  // At its own rate a list is unchanged.
  EXPECT_EQ(InTimeUnits(list, FrameTiming::ConstantRate(25, 1), MakeSeconds(1, 25), "x"), list);
  // Unvalidated scenes stay as they are, bound by bound.
  EXPECT_EQ(InTimeUnits(Plain{{10, 5}, {-5, 0}}, FrameTiming::ConstantRate(50, 1), MakeSeconds(1, 25), "x"),
            Plain({{5, 3}, {-2, 0}}));
}

// Merges state their span from the start of one scene to the end of the next
// in the own frames of their list, whatever the units made of the two scenes.
TEST(DurationAlignmentTest, MergesAndSkipsAreStatedInOwnFrames) {
  // First clip at 25 fps: 100, 40 + 60 (split), 30 (cut from the second), 150.
  const SceneList first = FromBounds({100, 140, 200, 230, 380});
  // Second at 50 fps: 200, 200 (one scene), 300, and 80 of its own.
  const SceneList second = FromBounds({200, 400, 700, 780});
  const AlignedPairList path =
      PathByTime(first, FrameTiming::ConstantRate(25, 1), second, FrameTiming::ConstantRate(50, 1));
  EXPECT_THAT(path, ElementsAreArray({Both({0, 100}, {0, 200}), Both({100, 200}, {200, 400}),
                                      FirstOnly({200, 230}), Both({230, 380}, {400, 700}),
                                      SecondOnly({700, 780})}));
  // The same lists exchanged: the second's scenes merge now.
  const AlignedPairList swapped =
      PathByTime(second, FrameTiming::ConstantRate(50, 1), first, FrameTiming::ConstantRate(25, 1));
  EXPECT_THAT(swapped, ElementsAreArray({Both({0, 200}, {0, 100}), Both({200, 400}, {100, 200}),
                                         SecondOnly({200, 230}), Both({400, 700}, {230, 380}),
                                         FirstOnly({700, 780})}));
}

// A version made from the first by a change of frame rate, with some scenes
// cut: each bound b of the first at its rate is the bound `Convert(b)` of
// the version, which has its own timing.
struct RateChange {
  std::string name;
  FrameTiming firstTiming;
  FrameTiming versionTiming;
  std::function<std::int32_t(std::int32_t)> convert;
};

// 3:2 pulldown gives five frames for every four; 25 fps by repeated frames
// 25 x 1001 for every 24000; dropping every third frame keeps two of three,
// each kept frame lasting until the next kept one.
std::vector<RateChange> RateChanges(std::int32_t frames) {
  std::vector<std::int64_t> kept;
  for (std::int64_t frame = 0; frame < frames + 3; ++frame) {
    if (frame % 3 != 2) kept.push_back(frame * 1001);
  }
  return {
      {"pulldown 24000/1001 to 30000/1001", FrameTiming::ConstantRate(24000, 1001),
       FrameTiming::ConstantRate(30000, 1001), [](std::int32_t b) { return (b * 5 + 3) / 4; }},
      {"repeated frames 24000/1001 to 25", FrameTiming::ConstantRate(24000, 1001), FrameTiming::ConstantRate(25, 1),
       [](std::int32_t b) { return static_cast<std::int32_t>((std::int64_t{b} * 25 * 1001 + 23999) / 24000); }},
      {"every third frame dropped", FrameTiming::ConstantRate(24000, 1001),
       FrameTiming::Timestamps(kept, MakeSeconds(1, 24000)), [](std::int32_t b) { return b - b / 3; }},
  };
}

// Lengths like a film's: 20 to 200 frames, from a fixed sequence.
std::vector<std::int32_t> FilmLengths(std::size_t count) {
  std::vector<std::int32_t> lengths;
  std::uint32_t state = 12345;
  for (std::size_t k = 0; k < count; ++k) {
    state = state * 1103515245u + 12345u;
    lengths.push_back(20 + static_cast<std::int32_t>((state >> 8) % 181));
  }
  return lengths;
}

// The version of `lengths` with the scenes in `cut` left out, its bounds
// converted; and the pairs of a right alignment.
struct Version {
  SceneList first;
  SceneList version;
  AlignedPairList truePairs;
};

Version MakeVersion(const std::vector<std::int32_t>& lengths, const std::set<std::size_t>& cut,
                    const std::function<std::int32_t(std::int32_t)>& convert) {
  std::vector<std::int32_t> firstEnds, versionEnds;
  std::int32_t firstEnd = 0, keptEnd = 0;
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    firstEnds.push_back(firstEnd += lengths[k]);
    if (cut.count(k) == 0) versionEnds.push_back(convert(keptEnd += lengths[k]));
  }
  Version made{FromBounds(firstEnds), FromBounds(versionEnds), {}};
  std::size_t next = 1;
  for (std::size_t k = 1; k < made.first.size(); ++k) {
    made.truePairs.push_back(cut.count(k - 1) != 0 ? FirstOnly(made.first[k])
                                                    : Both(made.first[k], made.version[next++]));
  }
  return made;
}

std::size_t Matching(const AlignedPairList& path, const AlignedPairList& truePairs) {
  std::size_t right = 0;
  for (const AlignedPair& pair : path) {
    right += pair.hasFirst && pair.hasSecond && std::count(truePairs.begin(), truePairs.end(), pair) != 0;
  }
  return right;
}

TEST(DurationAlignmentTest, VersionsAtOtherRatesAlignAsEditedByTimeAndNotByFrames) {
  const std::vector<std::int32_t> lengths = FilmLengths(300);
  const std::set<std::size_t> cut{7, 100, 101, 230};
  for (RateChange& change : RateChanges(40000)) {
    const Version made = MakeVersion(lengths, cut, change.convert);
    for (const FillKernel kernel : {FillKernel::Generic, FillKernel::Auto}) {
      EXPECT_THAT(PathByTime(made.first, change.firstTiming, made.version, change.versionTiming, kernel),
                  ElementsAreArray(made.truePairs))
          << change.name;
    }
    const AlignmentTable byFrames(made.first, made.version, 20, 25);
    EXPECT_LT(Matching(byFrames.BestPath(), made.truePairs), made.truePairs.size() - cut.size()) << change.name;
  }
}

const std::filesystem::path kShotFolder =
    testing::TestDataPath("testdata/real/bbc-planet-earth/shots");

// Each episode's shot lengths at 24000/1001 against its 3:2 pulldown at
// 30000/1001 with three shots cut: by time every true pair matches.
TEST(DurationAlignmentTest, RealShotListsMatchTheirPulldownVersionsEveryPair) {
  if (!std::filesystem::is_directory(kShotFolder)) GTEST_SKIP() << testing::MissingTestData(kShotFolder);
  const RateChange pulldown = RateChanges(0).front();
  int episodes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kShotFolder)) {
    std::ifstream in(entry.path());
    std::vector<std::int32_t> lengths;
    std::int32_t start = 0, last = 0;
    while (in >> start >> last) lengths.push_back(last - start + 1);
    // Shots that differ from both neighbours, so that cutting them is the one cheapest account.
    std::set<std::size_t> cut;
    for (std::size_t k = 30; cut.size() < 3 && k + 1 < lengths.size(); k += 97) {
      if (std::abs(lengths[k] - lengths[k - 1]) > 2 && std::abs(lengths[k] - lengths[k + 1]) > 2) cut.insert(k);
    }
    const Version made = MakeVersion(lengths, cut, pulldown.convert);
    const AlignedPairList path = PathByTime(made.first, pulldown.firstTiming, made.version, pulldown.versionTiming);
    EXPECT_EQ(Matching(path, made.truePairs), lengths.size() - cut.size()) << entry.path();
    EXPECT_THAT(path, ElementsAreArray(made.truePairs)) << entry.path();
    ++episodes;
  }
  EXPECT_EQ(episodes, 11);
}

}  // namespace
}  // namespace cutweave
