// Allocation failures in the host runtime: a source clip and its frames.
#include <gtest/gtest.h>

#include "host/live_counts.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/fault_injection/allocation_sweep.h"

namespace cutweave {
namespace {

TEST(HostRuntimeAllocationFailure, PatternClipAndFramesReleaseEverything) {
  ScriptEnvironment env;
  const long clipsBefore = LiveClipCount();
  const long framesBefore = LiveFrameCount();
  const auto figures = testing::SweepAllocationFailures(
      [&] {
        PClip clip = MakePatternClip(PatternFormat{.width = 64, .height = 32}, 7);
        PVideoFrame frame = clip->GetFrame(3, &env);
        PVideoFrame blank = env.NewVideoFrame(clip->GetVideoInfo());
        EXPECT_EQ(ReadFrameStamp({frame->GetReadPtr(), 5}), (FrameStamp{3, 7}));
      },
      [&] {
        EXPECT_EQ(LiveClipCount(), clipsBefore);
        EXPECT_EQ(LiveFrameCount(), framesBefore);
      });
  EXPECT_GT(figures.failuresReported, 0);
  std::cout << "host runtime: " << figures.failuresReported << " failure points reported, "
            << figures.failuresAbsorbed << " absorbed\n";
}

}  // namespace
}  // namespace cutweave
