// Allocation failures while reading scene lists, filling a table and taking its best path.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "align/alignment_table.h"
#include "align/scene_list_reader.h"
#include "tests/fault_injection/allocation_sweep.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

// A list long enough that its vector grows several times.
std::string SceneListText(int scenes, int length) {
  // The leading number is the end of the last scene, and each later number is both a scene's start
  // and the previous scene's end. With 300 scenes of 25 the text is 7500 followed by 0, 25, ...
  // 7475.
  std::string text = std::to_string(scenes * length);
  for (int k = 0; k < scenes; ++k) text += " " + std::to_string(k * length);
  return text + "\n";
}

// The list opens with an empty placeholder element, so 300 scenes give 301 elements. Called with
// the same arguments as SceneListText, it must give what the reader makes of that text.
SceneList EvenScenes(int scenes, int length) {
  SceneList list{Scene{}};
  for (int k = 0; k < scenes; ++k) list.push_back({k * length, (k + 1) * length});
  return list;
}

TEST(ReaderAllocationFailure, EveryFailureReachesTheCallerAndNothingLeaks) {
  testing::ScratchDirectory scratch;
  testing::WriteWholeFile("scenes.txt", SceneListText(300, 25));
  const SceneList expected = EvenScenes(300, 25);
  SceneList read;
  const auto figures = testing::SweepAllocationFailures(
      [&] { read = ReadSceneList("scenes.txt"); },
      [] {},
      [&] {
        // Emptying the list afterwards means that a later comparison can pass only on what its own
        // attempt read.
        EXPECT_EQ(read, expected);
        read = SceneList();
      });
  // An operation that bypassed the counting operator new would end the sweep at k = 1 with no
  // failure, and this keeps such a run from passing.
  EXPECT_GT(figures.failuresReported, 0);
  std::cout << "reader: " << figures.failuresReported << " failure points reported, " << figures.failuresAbsorbed
            << " absorbed\n";
}

// Lists whose best path has matches, merges of both lists and skips of both.
std::pair<SceneList, SceneList> MixedLists() {
  // Under costs 20 and 25, the first list's scenes of 40 and 60 frames merge to match 100 frames
  // exactly for 25, where skipping all three scenes would cost 60.
  return {SceneList{{0, 0}, {0, 100}, {100, 140}, {140, 200}, {200, 350}, {350, 360}, {360, 500}, {500, 900}},
          SceneList{{0, 0}, {0, 100}, {100, 200}, {200, 300}, {300, 350}, {350, 500}, {500, 2000}, {2000, 2400}}};
}

TEST(BestPathAllocationFailure, EveryFailureReachesTheCallerAndNothingLeaks) {
  const auto [first, second] = MixedLists();
  // Built before the sweep, so only BestPath's own allocations fail, and every attempt reuses this
  // one table after the failures before it.
  const AlignmentTable table(first, second, 20, 25);
  const AlignedPairList expected = table.BestPath();
  ASSERT_GT(expected.size(), 4u);
  AlignedPairList path;
  const auto figures = testing::SweepAllocationFailures(
      [&] { path = table.BestPath(); },
      [] {},
      [&] {
        EXPECT_EQ(path, expected);
        path = AlignedPairList();
      });
  EXPECT_GT(figures.failuresReported, 0);
  std::cout << "best path: " << figures.failuresReported << " failure points reported, " << figures.failuresAbsorbed
            << " absorbed\n";
}

TEST(TableAllocationFailure, EveryFailureReachesTheCallerAndNothingLeaks) {
  const auto lists = MixedLists();
  const SceneList& first = lists.first;
  const SceneList& second = lists.second;
  const AlignedPairList expected = AlignmentTable(first, second, 20, 25).BestPath();
  std::optional<AlignedPairList> path;
  const auto figures = testing::SweepAllocationFailures(
      [&] {
        // Here the constructor's allocations are swept too, and a failure in BestPath has to
        // unwind through a finished table.
        const AlignmentTable table(first, second, 20, 25);
        path = table.BestPath();
      },
      [] {},
      [&] {
        // An empty optional never equals a list, so an attempt that set no path fails here.
        EXPECT_EQ(path, expected);
        path.reset();
      });
  EXPECT_GT(figures.failuresReported, 0);
  std::cout << "table and best path: " << figures.failuresReported << " failure points reported, "
            << figures.failuresAbsorbed << " absorbed\n";
}

}  // namespace
}  // namespace cutweave
