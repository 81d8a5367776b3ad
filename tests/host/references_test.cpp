// Counted clip and frame references under copies, moves, filters and threads.
#include <gtest/gtest.h>

#include <cstring>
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

  ScriptEnvironment env_;
  const PatternFormat small_{16, 16, VideoInfo::CS_YV12, 25, 1, 100};
};

TEST_F(References, CopiesAndMovesOfClipsKeepOneClipUntilTheLastGoes) {
  PClip clip = MakePatternClip(small_, 1);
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
  const PClip clip = MakePatternClip(small_, 1);
  PVideoFrame frame = clip->GetFrame(3, &env_);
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
  frame = clip->GetFrame(4, &env_);  // assigning releases the old frame
  EXPECT_EQ(LiveFrameCount(), 1);
  frame = PVideoFrame();
  EXPECT_EQ(LiveFrameCount(), 0);
}

// The plug-in never deletes a frame: the last release leaves it to the
// runtime, which hands it out again for the same shape, zeroed.
TEST_F(References, AReleasedFrameIsRecycledZeroedForTheSameShape) {
  VideoInfo vi = MakePatternClip(small_, 1)->GetVideoInfo();
  PVideoFrame frame = env_.NewVideoFrame(vi);
  const VideoFrame* const first = frame.get();
  std::memset(frame->GetWritePtr(PLANAR_Y), 0x5A, static_cast<std::size_t>(frame->GetRowSize(PLANAR_Y)));
  const PVideoFrame held = env_.NewVideoFrame(vi);
  EXPECT_NE(held.get(), first);  // in use: not handed out twice
  frame = PVideoFrame();
  EXPECT_EQ(LiveFrameCount(), 1);
  frame = env_.NewVideoFrame(vi);
  EXPECT_EQ(frame.get(), first);
  EXPECT_TRUE(frame->IsWritable());
  EXPECT_EQ(frame->GetReadPtr(PLANAR_Y)[0], 0);
  frame = PVideoFrame();
  vi.width = 32;
  frame = env_.NewVideoFrame(vi);
  EXPECT_NE(frame.get(), first);  // another shape
  EXPECT_EQ(frame->GetRowSize(PLANAR_Y), 32);
}

TEST_F(References, ValuesAndFiltersHoldTheirClips) {
  std::vector<AVSValue> elements;
  AVSValue value;
  {
    const PClip clip = MakePatternClip(small_, 1);
    elements = {AVSValue(clip), AVSValue(new GenericVideoFilter(clip))};
    value = ArrayOf(elements);
  }
  EXPECT_EQ(LiveClipCount(), 1);  // the filter's child and the array's first element
  const PClip filter = value[1].AsClip();
  value = AVSValue();
  elements.clear();
  EXPECT_EQ(LiveClipCount(), 1);  // the filter still holds its child
  EXPECT_EQ(filter->GetVideoInfo().width, 16);
  EXPECT_EQ(ReadFrameStamp({filter->GetFrame(9, &env_)->GetReadPtr(), 5}), (FrameStamp{9, 1}));
}

TEST_F(References, ThreadsSharingClipsAndFramesLeaveNothingBehind) {
  PClip clip = MakePatternClip(small_, 1);
  PVideoFrame shared = clip->GetFrame(0, &env_);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        PClip copy = clip;
        PVideoFrame sharedCopy = shared;
        PVideoFrame own = copy->GetFrame(t * 10000 + i, &env_);
        PVideoFrame fresh = env_.NewVideoFrame(copy->GetVideoInfo());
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
