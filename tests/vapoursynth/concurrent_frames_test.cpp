// Many frames of one comparison clip requested at once, from VapourSynth's thread pool and from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/vapoursynth/comparison_expectations.h"
#include "tests/vapoursynth/vapoursynth_core.h"

namespace cutweave::testing {
namespace {

// Both tests compare frames fetched under load with a plan that the fixture computes once. SetUp
// derives expected_ and clip_ from the same two random lists; after that both are only read, so
// worker threads share them without a lock. One test queues its requests through AsyncRequests,
// whose callback counts mismatches under a mutex, and the other calls getFrame from its own
// threads and counts in an atomic. Expectations are checked on the main thread once the last
// request or thread has finished.
constexpr int CoreThreads = 8;

// Requests handed to getFrameAsync all at once, counted down as they finish.
class AsyncRequests {
 public:
  AsyncRequests(const std::vector<ShownFrame>& expected, const VSAPI* vsapi) : expected_(expected), vsapi_(vsapi) {}

  void Request(VSNode* node, int n) {
    {
      // The count rises before the request is handed over, so Done cannot bring it to zero early.
      // The lock ends before getFrameAsync, leaving the mutex free for a callback that runs at
      // once.
      std::lock_guard lock(mutex_);
      ++pending_;
    }
    vsapi_->getFrameAsync(n, node, &AsyncRequests::Done, this);
  }

  // Waits for every request; the number of results that differed from the plan.
  int WaitForMismatches() {
    std::unique_lock lock(mutex_);
    // The predicate covers callbacks that finished before the wait began. Every Request must come
    // before this call, and this object must outlive its callbacks, which hold its address.
    finished_.wait(lock, [this] { return pending_ == 0; });
    return mismatches_;
  }

 private:
  static void VS_CC Done(void* userData, const VSFrame* frame, int n, VSNode* /*node*/, const char* error) {
    auto& self = *static_cast<AsyncRequests*>(userData);
    const bool matches = frame != nullptr && error == nullptr &&
                         ReadShownFrame(frame, self.vsapi_) == self.expected_[static_cast<std::size_t>(n)];
    self.vsapi_->freeFrame(frame);
    // Frames are compared before the lock is taken, so callbacks do that work in parallel.
    // Notifying under the lock keeps the waiter from returning and destroying this object while
    // the callback still uses it.
    std::lock_guard lock(self.mutex_);
    if (!matches) ++self.mismatches_;
    if (--self.pending_ == 0) self.finished_.notify_all();
  }

  const std::vector<ShownFrame>& expected_;
  const VSAPI* vsapi_;
  std::mutex mutex_;
  std::condition_variable finished_;
  int pending_ = 0;
  int mismatches_ = 0;
};

class ConcurrentVapourSynthModule : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto error = core_.LoadPlugin(CUTWEAVE_VAPOURSYNTH_MODULE_PATH);
    ASSERT_FALSE(error) << *error;
    WriteWholeFile("first.txt", RandomSceneList(21, 150));
    WriteWholeFile("second.txt", RandomSceneList(22, 170));
    // Costs 20 and 25 must equal the filter's defaults, because the call below passes no costs.
    expected_ = PlannedFrames("first.txt", "second.txt", 20, 25, SourceFrames, SourceFrames);
    first_ = core_.StampedClip(1, SourceFrames);
    second_ = core_.StampedClip(2, SourceFrames);
    VapourSynthMap arguments = core_.Arguments();
    arguments.Set("first", first_.get()).Set("second", second_.get());
    arguments.Set("first_scenes", std::string("first.txt")).Set("second_scenes", std::string("second.txt"));
    clip_ = core_.ClipOf(core_.Invoke("cutweave", "Cutweave", arguments));
    ASSERT_TRUE(clip_);
    ASSERT_EQ(core_.Api()->getVideoInfo(clip_.get())->numFrames, static_cast<int>(expected_.size()));
  }

  static constexpr int SourceFrames = 20000;
  ScratchDirectory scratch_;
  // Declared before the node references, so it is destroyed after them and the core outlives its
  // nodes.
  VapourSynthCore core_{CoreThreads};
  std::vector<ShownFrame> expected_;
  vapoursynth::NodeReference first_;
  vapoursynth::NodeReference second_;
  vapoursynth::NodeReference clip_;
};

TEST_F(ConcurrentVapourSynthModule, EveryFrameRequestedAtOnceFromTheCoresThreadPoolIsThePlannedOne) {
  AsyncRequests requests(expected_, core_.Api());
  constexpr int Rounds = 4;
  for (int round = 0; round < Rounds; ++round) {
    for (int n = 0; n < static_cast<int>(expected_.size()); ++n) requests.Request(clip_.get(), n);
  }
  EXPECT_EQ(requests.WaitForMismatches(), 0);
  RecordProperty("requests", Rounds * static_cast<int>(expected_.size()));
  RecordProperty("core_threads", CoreThreads);
}

TEST_F(ConcurrentVapourSynthModule, SeveralThreadsAskingAtRandomGetThePlannedFrames) {
  constexpr int Threads = 6;
  constexpr int RequestsPerThread = 2000;
  std::atomic<int> mismatches = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([&, t] {
      // Seeding with the thread's index gives each thread its own repeatable sequence.
      std::mt19937 random(static_cast<unsigned>(t));
      std::uniform_int_distribution<int> frame(0, static_cast<int>(expected_.size()) - 1);
      for (int k = 0; k < RequestsPerThread; ++k) {
        const int n = frame(random);
        char error[256] = "";
        const VSFrame* shown = core_.Api()->getFrame(n, clip_.get(), error, sizeof error);
        if (shown == nullptr || !(ReadShownFrame(shown, core_.Api()) == expected_[static_cast<std::size_t>(n)])) {
          ++mismatches;
        }
        core_.Api()->freeFrame(shown);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
  RecordProperty("requests", Threads * RequestsPerThread);
  RecordProperty("request_threads", Threads);
}

}  // namespace
}  // namespace cutweave::testing
