// Decoding ahead on a thread of its own: frames come in plan order, each decoded once, and requests off the plan fall back.
#include "tools/video/frames_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "host/script_environment.h"

namespace cutweave::video {
namespace {

// Frames whose first luma byte is their number, made by a decoder that
// counts its calls. A paced decoder decodes a frame only for a permit the
// test grants before the request that wants it, so that the requests meet
// the decoder at work on their frames or not yet there, whatever the speed
// of the machine; an unpaced one runs free.
class CountingDecoder {
 public:
  explicit CountingDecoder(ScriptEnvironment& env, int failAt = -1, bool paced = false)
      : env_(env), failAt_(failAt), paced_(paced) {
    vi_.width = 16;
    vi_.height = 16;
    vi_.pixel_type = VideoInfo::CS_YV12;
  }

  PVideoFrame operator()(int frame) {
    std::unique_lock guard(lock_);
    calls_.push_back(frame);
    if (frame == failAt_) throw std::runtime_error("damaged");
    if (paced_) {
      granted_.wait(guard, [this] { return permits_ > 0 || closed_; });
      if (closed_) throw std::runtime_error("no longer wanted");
      --permits_;
    }
    PVideoFrame made = env_.NewVideoFrame(vi_);
    made->GetWritePtr(PLANAR_Y)[0] = static_cast<BYTE>(frame);
    return made;
  }

  // Lets the decoder make `frames` more frames.
  void Grant(int frames) {
    {
      const std::lock_guard guard(lock_);
      permits_ += frames;
    }
    granted_.notify_all();
  }

  // Fails every frame still waiting for a permit, so that decoding ahead can stop.
  void Close() {
    {
      const std::lock_guard guard(lock_);
      closed_ = true;
    }
    granted_.notify_all();
  }

  std::vector<int> Calls() {
    const std::lock_guard guard(lock_);
    return calls_;
  }

 private:
  ScriptEnvironment& env_;
  VideoInfo vi_;
  int failAt_;
  bool paced_;
  std::mutex lock_;
  std::condition_variable granted_;
  int permits_ = 0;
  bool closed_ = false;
  std::vector<int> calls_;
};

// Closes the decoder when a test ends, even at a failed assertion, so that
// the thread decoding ahead is not left waiting for a permit.
struct ClosedAtExit {
  CountingDecoder& decoder;
  ~ClosedAtExit() { decoder.Close(); }
};

int NumberOf(const PVideoFrame& frame) { return frame->GetReadPtr(PLANAR_Y)[0]; }

TEST(ConcurrentFramesAhead, GivesThePlansFramesInOrderEachDecodedOnce) {
  ScriptEnvironment env;
  CountingDecoder decoder(env, -1, true);
  const std::vector<int> plan = {0, 33, 66, 99, 99, 99, 100, 101, 102, 103, 5, 6, 7, 8};
  std::vector<int> thens;  // read once the thread has stopped
  {
    FramesAhead ahead(
        plan,
        [&decoder, &thens](int frame, int then) {
          thens.push_back(then);
          return decoder(frame);
        },
        3);
    const ClosedAtExit closed{decoder};
    for (std::size_t k = 0; k < plan.size(); ++k) {
      if (k > 0 && plan[k] == plan[k - 1]) continue;  // the clip's recent frames serve a repeat
      decoder.Grant(1);
      const auto frame = ahead.Take(plan[k]);
      ASSERT_TRUE(frame) << "frame " << plan[k];
      EXPECT_EQ(NumberOf(*frame), plan[k]);
    }
  }
  EXPECT_EQ(decoder.Calls(), (std::vector<int>{0, 33, 66, 99, 100, 101, 102, 103, 5, 6, 7, 8}));
  EXPECT_EQ(thens, (std::vector<int>{33, 66, 99, 100, 101, 102, 103, 5, 6, 7, 8, -1}))
      << "each call is told the plan's next other frame, and -1 after the last";
}

TEST(ConcurrentFramesAhead, AFrameOffThePlanIsNotThereAndTheRestStillComes) {
  ScriptEnvironment env;
  CountingDecoder decoder(env, -1, true);
  FramesAhead ahead({1, 2, 3, 4, 5, 6}, [&decoder](int frame, int) { return decoder(frame); }, 8);
  const ClosedAtExit closed{decoder};
  EXPECT_FALSE(ahead.Take(40));
  decoder.Grant(1);
  ASSERT_TRUE(ahead.Take(1));
  // Skipping ahead within the depth waits for the frame when it is not made
  // yet, and drops what comes before.
  decoder.Grant(4);
  const auto five = ahead.Take(5);
  ASSERT_TRUE(five);
  EXPECT_EQ(NumberOf(*five), 5);
  EXPECT_FALSE(ahead.Take(2));
  decoder.Grant(1);
  ASSERT_TRUE(ahead.Take(6));
  EXPECT_EQ(decoder.Calls(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(ConcurrentFramesAhead, AFailureEndsDecodingAheadSoThatTheRequestMeetsItItself) {
  ScriptEnvironment env;
  CountingDecoder decoder(env, 3);
  FramesAhead ahead({1, 2, 3, 4}, [&decoder](int frame, int) { return decoder(frame); });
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
  { FramesAhead ahead(plan, [&decoder](int frame, int) { return decoder(frame); }, 4); }
  // No more than the depth is decoded before anything is taken.
  EXPECT_LE(decoder.Calls().size(), 4u);
}

}  // namespace
}  // namespace cutweave::video
