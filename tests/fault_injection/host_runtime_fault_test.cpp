// Allocation failures in the host runtime: a source clip and its frames.
#include <gtest/gtest.h>

#include <iostream>
#include <utility>

#include "host/live_counts.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/fault_injection/allocation_sweep.h"

namespace cutweave {
namespace {

// Sweeps one operation that makes a clip, takes a frame from it and asks the environment for a
// blank one, with the environment itself outside the sweep. The clip and the blank frame die with
// each attempt, and only the clip's frame is moved out, so a failed attempt must bring both live
// counts back to their starting values. A successful one must show stamp {3, 7}, from frame 3 of
// the clip made with 7, before releasing that frame and comparing the counts.
TEST(HostRuntimeAllocationFailure, PatternClipAndFramesReleaseEverything) {
  ScriptEnvironment env;
  const long clipsBefore = LiveClipCount();
  const long framesBefore = LiveFrameCount();
  PVideoFrame frame;
  const auto figures = testing::SweepAllocationFailures(
      [&] {
        PClip clip = MakePatternClip(PatternFormat{.width = 64, .height = 32}, 7);
        PVideoFrame got = clip->GetFrame(3, &env);
        PVideoFrame blank = env.NewVideoFrame(clip->GetVideoInfo());
        frame = std::move(got);  // only once nothing can fail any more
      },
      [&] {
        EXPECT_EQ(LiveClipCount(), clipsBefore);
        EXPECT_EQ(LiveFrameCount(), framesBefore);
      },
      [&] {
        EXPECT_EQ(ReadFrameStamp({frame->GetReadPtr(), 5}), (FrameStamp{3, 7}));
        frame = PVideoFrame();
        EXPECT_EQ(LiveClipCount(), clipsBefore);
        EXPECT_EQ(LiveFrameCount(), framesBefore);
      });
  EXPECT_GT(figures.failuresReported, 0);
  std::cout << "host runtime: " << figures.failuresReported << " failure points reported, "
            << figures.failuresAbsorbed << " absorbed\n";
}

}  // namespace
}  // namespace cutweave
