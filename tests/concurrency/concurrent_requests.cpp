// Runs the concurrent requests and their single-threaded reference.
#include "tests/concurrency/concurrent_requests.h"

#include <atomic>
#include <barrier>
#include <random>
#include <span>
#include <thread>

namespace cutweave::testing {
namespace {

// Each thread's requests are drawn and answered one by one on the calling thread, then all threads
// repeat them together and compare each answer with the stored result. A result is the stamp read
// from the frame plus the frame's bare address. That address holds no reference, so stored results
// keep no frame alive, and it may only be compared, never followed.
RequestResult Describe(const PVideoFrame& frame) {
  const auto row = static_cast<std::size_t>(frame->GetRowSize());
  return {ReadFrameStamp(std::span<const BYTE>(frame->GetReadPtr(), row)), frame.get()};
}

// Both bounds are inclusive, and lowest must not exceed highest.
std::vector<int> DrawRequests(unsigned seed, int count, int lowest, int highest) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(lowest, highest);
  std::vector<int> requests(static_cast<std::size_t>(count));
  for (int& n : requests) n = pick(random);
  return requests;
}

bool Same(const RequestResult& expected, const RequestResult& got, const VideoFrame* sharedFrame) {
  if (expected.stamp != got.stamp) return false;
  // Ordinary frames may sit at another address each time, so the two results need only agree on
  // whether they are the shared frame.
  return sharedFrame == nullptr || (expected.frame == sharedFrame) == (got.frame == sharedFrame);
}

}  // namespace

ConcurrentFigures RequestConcurrently(const PClip& clip, IScriptEnvironment& env, int threads,
                                      int requestsPerThread, int lowest, int highest,
                                      const VideoFrame* sharedFrame) {
  std::vector<std::vector<int>> requests;
  std::vector<std::vector<RequestResult>> expected;
  for (int t = 0; t < threads; ++t) {
    requests.push_back(DrawRequests(static_cast<unsigned>(1000 + t), requestsPerThread, lowest, highest));
    std::vector<RequestResult> results;
    for (int n : requests.back()) results.push_back(Describe(clip->GetFrame(n, &env)));
    expected.push_back(std::move(results));
  }

  std::atomic<std::int64_t> made{0};
  std::atomic<std::int64_t> mismatches{0};
  std::barrier start(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // The thread number is captured by value because the loop goes on changing it; the references
    // stay valid since every worker is joined before the function returns.
    workers.emplace_back([&, t] {
      const auto index = static_cast<std::size_t>(t);
      // Holds each worker until all have started, so that their requests overlap.
      start.arrive_and_wait();
      for (std::size_t i = 0; i < requests[index].size(); ++i) {
        const PVideoFrame frame = clip->GetFrame(requests[index][i], &env);
        if (!Same(expected[index][i], Describe(frame), sharedFrame)) mismatches.fetch_add(1);
        // Relaxed order is enough, since the joins come before the count is loaded.
        made.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return {made.load(), mismatches.load()};
}

}  // namespace cutweave::testing
