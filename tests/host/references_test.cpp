// Counted clip and frame references under copies, moves, filters and threads.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "host/live_counts.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"

namespace cutweave {
namespace {

// Every test starts and must end with nothing alive.
class References : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LiveClipCount(), 0);
    ASSERT_EQ(LiveFrameCount(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(LiveClipCount(), 0);
    EXPECT_EQ(LiveFrameCount(), 0);
  }

  ScriptEnvironment env;
  const PatternFormat small{16, 16, VideoInfo::CS_YV12, 25, 1, 100};
};

TEST_F(References, CopiesAndMovesOfClipsKeepOneClipUntilTheLastGoes) {
  PClip clip = MakePatternClip(small, 1);
  {
    PClip copy = clip;
    PClip assigned;
    assigned = copy;
    PClip moved = std::move(copy);
    EXPECT_FALSE(copy);  // NOLINT: a moved-from reference is null
    assigned = std::move(moved);
    const PClip& same = assigned;
    assigned = same;  // self-assignment keeps the clip
    EXPECT_EQ(assigned.get(), clip.get());
    EXPECT_EQ(LiveClipCount(), 1);
  }
  EXPECT_EQ(LiveClipCount(), 1);
  clip = nullptr;
  EXPECT_EQ(LiveClipCount(), 0);
}

TEST_F(References, CopiesAndMovesOfFramesKeepOneFrameUntilTheLastGoes) {
  const PClip clip = MakePatternClip(small, 1);
  PVideoFrame frame = clip->GetFrame(3, &env);
  {
    std::vector<PVideoFrame> copies(5, frame);
    PVideoFrame moved = std::move(copies.back());
    copies.pop_back();
    const PVideoFrame& same = frame;
    frame = same;
    EXPECT_EQ(moved.get(), frame.get());
    EXPECT_EQ(LiveFrameCount(), 1);
  }
  EXPECT_TRUE(frame->IsWritable());
  frame = clip->GetFrame(4, &env);  // assigning releases the old frame
  EXPECT_EQ(LiveFrameCount(), 1);
  frame = PVideoFrame();
  EXPECT_EQ(LiveFrameCount(), 0);
}

TEST_F(References, ValuesAndFiltersHoldTheirClips) {
  AVSValue value;
  {
    const PClip clip = MakePatternClip(small, 1);
    value = AVSValue(std::vector<AVSValue>{AVSValue(clip), AVSValue(new GenericVideoFilter(clip))});
  }
  EXPECT_EQ(LiveClipCount(), 1);  // the filter's child and the value's first element
  const PClip filter = value[1].AsClip();
  value = AVSValue();
  EXPECT_EQ(LiveClipCount(), 1);  // the filter still holds its child
  EXPECT_EQ(filter->GetVideoInfo().width, 16);
  EXPECT_EQ(ReadFrameStamp({filter->GetFrame(9, &env)->GetReadPtr(), 5}), (FrameStamp{9, 1}));
}

TEST_F(References, ThreadsSharingClipsAndFramesLeaveNothingBehind) {
  PClip clip = MakePatternClip(small, 1);
  PVideoFrame shared = clip->GetFrame(0, &env);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        PClip copy = clip;
        PVideoFrame sharedCopy = shared;
        PVideoFrame own = copy->GetFrame(t * 10000 + i, &env);
        PVideoFrame fresh = env.NewVideoFrame(copy->GetVideoInfo());
        std::vector<PVideoFrame> frames{own, sharedCopy, std::move(fresh)};
        ASSERT_EQ(ReadFrameStamp({frames[0]->GetReadPtr(), 5}), (FrameStamp{t * 10000 + i, 1}));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(LiveFrameCount(), 1);
  EXPECT_TRUE(shared->IsWritable());
  shared = PVideoFrame();
  clip = PClip();
}

}  // namespace
}  // namespace cutweave
