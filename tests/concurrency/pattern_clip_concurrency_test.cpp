// Concurrent frame requests on the host runtime's own source clip.
#include <gtest/gtest.h>

#include "host/live_counts.h"
#include "host/script_environment.h"
#include "tests/concurrency/concurrent_requests.h"

namespace cutweave {
namespace {

TEST(ConcurrentPatternClip, EightThreadsSeeWhatOneThreadSees) {
  ScriptEnvironment env;
  {
    const PClip clip = MakePatternClip(PatternFormat{.width = 32, .height = 16, .num_frames = 5000}, 9);
    const auto figures = testing::RequestConcurrently(clip, env, 8, 10'000, -100, 5100, nullptr);
    EXPECT_EQ(figures.requests, 80'000);
    EXPECT_EQ(figures.mismatches, 0);
    EXPECT_EQ(LiveFrameCount(), 0);
  }
  EXPECT_EQ(LiveClipCount(), 0);
}

}  // namespace
}  // namespace cutweave
