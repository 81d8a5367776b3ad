// Decoding ahead on a thread of its own: frames come in plan order, each decoded once, and requests off the plan fall back.
#include "tools/video/frames_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/script_environment.h"

namespace cutweave::video {
namespace {

// Frames whose first luma byte is their number, made by a decoder that counts its calls.
class CountingDecoder {
 public:
  explicit CountingDecoder(ScriptEnvironment& env, int failAt = -1) : env_(env), failAt_(failAt) {
    vi_.width = 16;
    vi_.height = 16;
    vi_.pixel_type = VideoInfo::CS_YV12;
  }

  PVideoFrame operator()(int frame) {
    {
      const std::lock_guard guard(lock_);
      calls_.push_back(frame);
    }
    if (frame == failAt_) throw std::runtime_error("damaged");
    // Decoding takes a while, so the requests overtake it now and then.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    const std::lock_guard guard(lock_);
    PVideoFrame made = env_.NewVideoFrame(vi_);
    made->GetWritePtr(PLANAR_Y)[0] = static_cast<BYTE>(frame);
    return made;
  }

  std::vector<int> Calls() {
    const std::lock_guard guard(lock_);
    return calls_;
  }

 private:
  ScriptEnvironment& env_;
  VideoInfo vi_;
  int failAt_;
  std::mutex lock_;
  std::vector<int> calls_;
};

int NumberOf(const PVideoFrame& frame) { return frame->GetReadPtr(PLANAR_Y)[0]; }

TEST(ConcurrentFramesAhead, GivesThePlansFramesInOrderEachDecodedOnce) {
  ScriptEnvironment env;
  CountingDecoder decoder(env);
  const std::vector<int> plan = {0, 33, 66, 99, 99, 99, 100, 101, 102, 103, 5, 6, 7, 8};
  {
    FramesAhead ahead(plan, [&decoder](int frame) { return decoder(frame); }, 3);
    for (std::size_t k = 0; k < plan.size(); ++k) {
      if (k > 0 && plan[k] == plan[k - 1]) continue;  // the clip's recent frames serve a repeat
      const auto frame = ahead.Take(plan[k]);
      ASSERT_TRUE(frame) << "frame " << plan[k];
      EXPECT_EQ(NumberOf(*frame), plan[k]);
    }
  }
  EXPECT_EQ(decoder.Calls(), (std::vector<int>{0, 33, 66, 99, 100, 101, 102, 103, 5, 6, 7, 8}));
}

TEST(ConcurrentFramesAhead, AFrameOffThePlanIsNotThereAndTheRestStillComes) {
  ScriptEnvironment env;
  CountingDecoder decoder(env);
  FramesAhead ahead({1, 2, 3, 4, 5, 6}, [&decoder](int frame) { return decoder(frame); }, 8);
  EXPECT_FALSE(ahead.Take(40));
  ASSERT_TRUE(ahead.Take(1));
  // Skipping ahead within the depth waits for the frame and drops what comes before.
  const auto five = ahead.Take(5);
  ASSERT_TRUE(five);
  EXPECT_EQ(NumberOf(*five), 5);
  EXPECT_FALSE(ahead.Take(2));
  ASSERT_TRUE(ahead.Take(6));
}

TEST(ConcurrentFramesAhead, AFailureEndsDecodingAheadSoThatTheRequestMeetsItItself) {
  ScriptEnvironment env;
  CountingDecoder decoder(env, 3);
  FramesAhead ahead({1, 2, 3, 4}, [&decoder](int frame) { return decoder(frame); });
  ASSERT_TRUE(ahead.Take(1));
  ASSERT_TRUE(ahead.Take(2));
  EXPECT_FALSE(ahead.Take(3));
  EXPECT_FALSE(ahead.Take(4));
}

TEST(ConcurrentFramesAhead, StopsAtOnceWhenGoneWithMostOfThePlanLeft) {
  ScriptEnvironment env;
  CountingDecoder decoder(env);
  std::vector<int> plan(100000);
  for (int k = 0; k < static_cast<int>(plan.size()); ++k) plan[static_cast<std::size_t>(k)] = k;
  { FramesAhead ahead(plan, [&decoder](int frame) { return decoder(frame); }, 4); }
  EXPECT_LE(decoder.Calls().size(), 6u);
}

}  // namespace
}  // namespace cutweave::video
