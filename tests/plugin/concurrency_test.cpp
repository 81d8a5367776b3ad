// Frame requests from many threads at once on one comparison clip.
#include <gtest/gtest.h>

#include <string>

#include "tests/concurrency/concurrent_requests.h"
#include "tests/plugin/plugin_fixture.h"

namespace cutweave::testing {
namespace {

// Scene lists of 60 scenes of 40 to 99 frames; the second drops every
// seventh scene of the first and cuts others a little shorter, so the path
// mixes matches, merges and skips, and blank frames among them.
void WriteLongSceneLists() {
  std::string first;
  std::string second;
  int firstStart = 0;
  int secondStart = 0;
  for (int k = 0; k < 60; ++k) {
    const int length = 40 + (k * 37) % 60;
    first += std::to_string(firstStart) + "\n";
    firstStart += length;
    if (k % 7 == 3) continue;
    second += std::to_string(secondStart) + "\n";
    secondStart += length - k % 3;
  }
  WriteWholeFile("first.txt", std::to_string(firstStart) + "\n" + first);
  WriteWholeFile("second.txt", std::to_string(secondStart) + "\n" + second);
}

class ConcurrentCutweave : public CutweaveTest {};

TEST_F(ConcurrentCutweave, EightThreadsSeeWhatOneThreadSees) {
  WriteLongSceneLists();
  const PClip clip = Cutweave("first.txt", "second.txt", Pattern(1, 32, 16), Pattern(2, 32, 16));
  ASSERT_TRUE(clip);
  const int frames = clip->GetVideoInfo().num_frames;
  ASSERT_GE(frames, 8 * 52);

  PVideoFrame blank;
  for (int n = 0; n < frames && !blank; ++n) {
    PVideoFrame frame = clip->GetFrame(n, &env);
    if (StampOf(frame)->clip == 0) blank = frame;
  }
  ASSERT_TRUE(blank) << "the path has no one-sided pair";

  const auto figures = RequestConcurrently(clip, env, 8, 5'000, 0, frames - 1, blank.get());
  EXPECT_EQ(figures.requests, 40'000);
  EXPECT_EQ(figures.mismatches, 0);
}

}  // namespace
}  // namespace cutweave::testing
