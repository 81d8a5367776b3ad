// The reader and the table on the shot lists of real documentary episodes,
// each aligned with a re-edit of itself whose every change is known.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "align/alignment_table.h"
#include "align/scene_list_reader.h"
#include "tests/align/alignment_cases.h"
#include "tests/align/scene_printing.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_data.h"

namespace cutweave {
namespace {

using ::testing::ElementsAreArray;
using testing::Both;
using testing::FirstOnly;

const std::filesystem::path kShotFolder =
    testing::TestDataPath("testdata/real/bbc-planet-earth/shots");

// The shots of one episode ("start<TAB>end", end inclusive) as scene lengths.
std::vector<std::int32_t> ShotLengths(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::int32_t> lengths;
  std::int32_t start = 0;
  std::int32_t end = 0;
  while (in >> start >> end) lengths.push_back(end - start + 1);
  return lengths;
}

// Writes back-to-back scenes of `lengths` as a scene-list file and reads it.
SceneList WriteAndRead(const std::vector<std::int32_t>& lengths, const std::string& name) {
  std::ofstream out(name);
  std::int32_t total = 0;
  for (const std::int32_t length : lengths) total += length;
  out << total << "\n";
  std::int32_t start = 0;
  for (const std::int32_t length : lengths) {
    out << start << "\n";
    start += length;
  }
  out.close();
  return ReadSceneList(name);
}

TEST(RealShotsTest, EachEpisodeAlignsWithItsReEditExactlyAsEdited) {
  if (!std::filesystem::is_directory(kShotFolder)) GTEST_SKIP() << testing::MissingTestData(kShotFolder);
  const testing::ScratchDirectory scratch;
  int episodes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kShotFolder)) {
    const std::vector<std::int32_t> lengths = ShotLengths(entry.path());
    ASSERT_GT(lengths.size(), 300u) << entry.path();
    // The re-edit loses three shots and cuts one in two. Each lost shot
    // differs in length from its neighbours, so that skipping it is the
    // one cheapest way to account for it.
    std::set<std::size_t> lost;
    for (std::size_t k = 20; lost.size() < 3 && k + 1 < lengths.size(); k += 61) {
      if (lengths[k] != lengths[k - 1] && lengths[k] != lengths[k + 1]) lost.insert(k);
    }
    ASSERT_EQ(lost.size(), 3u) << entry.path();
    std::size_t split = lengths.size() / 2;
    while (lost.count(split) != 0 || lengths[split] < 20) ++split;

    std::vector<std::int32_t> edited;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      if (lost.count(k) != 0) continue;
      if (k == split) edited.push_back(lengths[k] / 2);
      edited.push_back(k == split ? lengths[k] - lengths[k] / 2 : lengths[k]);
    }
    const SceneList original = WriteAndRead(lengths, "original.txt");
    const SceneList reEdit = WriteAndRead(edited, "re-edit.txt");

    AlignedPairList expected;
    std::size_t next = 1;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      const Scene& scene = original[k + 1];
      if (lost.count(k) != 0) {
        expected.push_back(FirstOnly(scene));
      } else if (k == split) {
        expected.push_back(Both(scene, Scene{reEdit[next].start, reEdit[next + 1].end}));
        next += 2;
      } else {
        expected.push_back(Both(scene, reEdit[next++]));
      }
    }
    const AlignmentTable table(original, reEdit, 20, 25, FillKernel::Generic);
    EXPECT_THAT(table.BestPath(), ElementsAreArray(expected)) << entry.path();
    EXPECT_EQ(table.BestCost(), 3 * 20 + 25) << entry.path();
    ++episodes;
  }
  EXPECT_EQ(episodes, 11);
}

}  // namespace
}  // namespace cutweave
