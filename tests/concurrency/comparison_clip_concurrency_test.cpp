// Concurrent frame requests on one comparison clip made by the plug-in module.
#include <gtest/gtest.h>

#include <string>

#include "align/alignment_table.h"
#include "align/scene_list_reader.h"
#include "cutweave/frame_plan.h"
#include "host/live_counts.h"
#include "host/script_environment.h"
#include "tests/concurrency/concurrent_requests.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/random_scene_list.h"

namespace cutweave {
namespace {

// One comparison clip is asked for frames by eight threads at once, and the answers are compared
// with what a single thread got from it. The alignment is computed here first, to learn the
// expected frame count and where a blank frame sits. That blank is held throughout as the shared
// frame, and the live clip and frame counts then show whether references were lost or kept.
TEST(ConcurrentComparisonClip, EightThreadsSeeWhatOneThreadSeesAndEverythingIsFreedAfterwards) {
  testing::ScratchDirectory scratch;
  testing::WriteWholeFile("first.txt", testing::RandomSceneList(1, 150));
  testing::WriteWholeFile("second.txt", testing::RandomSceneList(2, 170));
  // 20 and 25 must match the module's default costs, as the call below passes none.
  const AlignedPairList path =
      AlignmentTable(ReadSceneList("first.txt"), ReadSceneList("second.txt"), 20, 25).BestPath();
  std::int32_t blankIndex = -1;
  for (std::int32_t n = 0; n < ComparisonFrameCount(path) && blankIndex < 0; ++n) {
    if (MapComparisonFrame(path, n).source == FrameSource::Blank) blankIndex = n;
  }
  ASSERT_GE(blankIndex, 0) << "the lists align without a blank position";

  ScriptEnvironment env;
  env.LoadPlugin(CUTWEAVE_MODULE_PATH);
  const PatternFormat format{.width = 32, .height = 16};
  PClip clip = Call(env, "Cutweave", {"first.txt", "second.txt", MakePatternClip(format, 1),
                                      MakePatternClip(format, 2)}).AsClip();
  const int frames = clip->GetVideoInfo().num_frames;
  ASSERT_EQ(frames, ComparisonFrameCount(path));
  PVideoFrame blank = clip->GetFrame(blankIndex, &env);
  // Taken while the blank is held, so the baseline includes it.
  const long framesBefore = LiveFrameCount();

  // The range reaches past both ends of the clip, so out-of-range requests are compared too.
  const auto figures = testing::RequestConcurrently(clip, env, 8, 10'000, -16, frames + 16, blank.get());
  EXPECT_EQ(figures.requests, 80'000);
  EXPECT_EQ(figures.mismatches, 0);
  EXPECT_EQ(LiveFrameCount(), framesBefore) << "frames handed out are still alive";

  // The sources were passed as temporaries, so no variable here keeps them alive once this clip
  // lets go.
  clip = PClip();
  EXPECT_EQ(LiveClipCount(), 0) << "the comparison clip or its sources outlived the last reference";
  EXPECT_TRUE(blank->IsWritable()) << "the blank frame's count is not back to this one reference";
  EXPECT_EQ(LiveFrameCount(), 1);
  blank = PVideoFrame();
  EXPECT_EQ(LiveFrameCount(), 0);
}

}  // namespace
}  // namespace cutweave
