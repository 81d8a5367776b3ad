// Runs an operation once for every allocation it makes, failing that allocation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <typeinfo>

#include "tests/fault_injection/failing_allocator.h"

namespace cutweave::testing {

// What a sweep went through.
struct SweepFigures {
  std::int64_t failuresReported = 0;  // injected failures that reached the caller as bad_alloc
  std::int64_t failuresAbsorbed = 0;  // injected failures the operation survived
  std::int64_t allocationsOfSuccess = 0;  // allocations of the run that failed nothing
};

// For k = 1, 2, ... runs `attempt` with its k-th allocation failing, until a
// run makes fewer than k allocations. Every failure must reach the caller as
// std::bad_alloc itself (no other type, no conversion) and leave the live
// allocation count where it was; `afterFailure` then checks the rest of the
// state. A run that absorbs the failure must still succeed in full, which
// `afterSuccess` checks, as it checks the run that fails nothing; both run
// with no failure armed, so their own allocations are not swept. The
// operation is run once beforehand, so that whatever it sets up once per
// program is not counted as a leak.
template <class Attempt, class AfterFailure, class AfterSuccess>
SweepFigures SweepAllocationFailures(Attempt attempt, AfterFailure afterFailure, AfterSuccess afterSuccess) {
  constexpr std::int64_t kMaxPoints = 1'000'000;
  SweepFigures figures;
  attempt();
  afterSuccess();
  for (std::int64_t k = 1; k <= kMaxPoints; ++k) {
    const std::int64_t liveBefore = LiveAllocationCount();
    const std::int64_t countBefore = AllocationCount();
    bool reported = false;
    FailAllocation(k);
    try {
      attempt();
    } catch (const std::bad_alloc& error) {
      reported = true;
      EXPECT_EQ(typeid(error), typeid(std::bad_alloc)) << "allocation " << k;
    } catch (...) {
      FailAllocation(0);
      ADD_FAILURE() << "allocation " << k << " failed and something other than std::bad_alloc came back";
      return figures;
    }
    const bool failed = AllocationFailed();
    FailAllocation(0);
    if (reported) {
      EXPECT_TRUE(failed) << "bad_alloc without an injected failure at allocation " << k;
      EXPECT_EQ(LiveAllocationCount(), liveBefore) << "allocations leaked after failing allocation " << k;
      afterFailure();
      ++figures.failuresReported;
      if (::testing::Test::HasFailure()) return figures;
    } else {
      const std::int64_t made = AllocationCount() - countBefore;
      afterSuccess();
      if (!failed) {
        figures.allocationsOfSuccess = made;
        return figures;
      }
      ++figures.failuresAbsorbed;
      if (::testing::Test::HasFailure()) return figures;
    }
  }
  ADD_FAILURE() << "the operation still allocated after " << kMaxPoints << " points";
  return figures;
}

}  // namespace cutweave::testing
