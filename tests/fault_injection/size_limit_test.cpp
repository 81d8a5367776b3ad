// The alignment's size limit: refused at once past it, and a table just under
// it either built or refused for want of memory, with nothing leaked.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "align/alignment_table.h"
#include "align/checks.h"
#include "tests/fault_injection/failing_allocator.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CUTWEAVE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CUTWEAVE_SANITIZED 1
#endif
#endif

namespace cutweave {
namespace {

// Any request this large would be (part of) a grid; everything else the
// refused construction needs is far smaller.
constexpr std::size_t kGridSizedRequest = 64u << 20;

// A list of `elements` elements, placeholder included: one-frame scenes.
SceneList OneFrameScenes(std::int32_t elements) {
  SceneList list{Scene{}};
  for (std::int32_t k = 1; k < elements; ++k) list.push_back({k - 1, k});
  return list;
}

TEST(CellLimit, ATableOneCellPastTheLimitIsRefusedBeforeAnyGrid) {
  // 32,768 x 32,768 elements: one cell more than MaxCells.
  static_assert(std::int64_t{32768} * 32768 == MaxCells + 1);
  const SceneList list = OneFrameScenes(32768);
  testing::ResetLargestRequest();
  try {
    const AlignmentTable table(list, list, 20, 25);
    ADD_FAILURE() << "a table of " << MaxCells + 1 << " cells was built";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), VectorTooLongMessage);
  }
  EXPECT_LT(testing::LargestRequest(), kGridSizedRequest);
}

#ifndef CUTWEAVE_SANITIZED
// Exit codes of the child below.
enum ChildOutcome { kBuilt = 10, kRefusedCleanly = 11, kLeaked = 12, kOtherError = 13 };

// Runs in a child process under an address-space cap smaller than the
// table's grid: the table must fail with bad_alloc and free everything it
// had, or (for a more frugal table) be built and give its whole path.
int BuildUnderAddressSpaceCap(const SceneList& first, const SceneList& second, rlim_t cap) {
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return kOtherError;
  const std::int64_t liveBefore = testing::LiveAllocationCount();
  try {
    const AlignmentTable table(first, second, 20, 25);
    return table.BestPath().size() == first.size() - 1 ? kBuilt : kOtherError;
  } catch (const std::bad_alloc&) {
    return testing::LiveAllocationCount() == liveBefore ? kRefusedCleanly : kLeaked;
  } catch (...) {
    return kOtherError;
  }
}

#endif

TEST(CellLimit, ATableJustUnderTheLimitFailsCleanlyWithoutTheMemory) {
#ifdef CUTWEAVE_SANITIZED
  GTEST_SKIP() << "sanitizer runtimes reserve more address space than the cap allows";
#else
  // 32,767 x 32,769 elements: exactly MaxCells.
  static_assert(std::int64_t{32767} * 32769 == MaxCells);
  const SceneList first = OneFrameScenes(32767);
  const SceneList second = OneFrameScenes(32769);
  // Far less than a grid of a billion cells needs, far more than the test
  // program itself takes.
  const rlim_t cap = rlim_t{384} << 20;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(BuildUnderAddressSpaceCap(first, second, cap));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  const int outcome = WEXITSTATUS(status);
  EXPECT_TRUE(outcome == kRefusedCleanly || outcome == kBuilt) << "outcome " << outcome;
  std::cout << "table of " << MaxCells << " cells under a " << (cap >> 20) << " MiB address-space cap: "
            << (outcome == kBuilt ? "built" : outcome == kRefusedCleanly ? "bad_alloc, nothing leaked" : "fault")
            << "\n";
#endif
}

}  // namespace
}  // namespace cutweave
