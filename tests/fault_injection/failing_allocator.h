// A replacement of the global operator new that counts allocations and fails a chosen one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cutweave::testing {

// Makes the k-th allocation from now on (k >= 1) fail as if memory were
// exhausted: operator new throws std::bad_alloc, the nothrow forms give null.
// Only that one allocation fails. k = 0 disarms.
void FailAllocation(std::int64_t k);

// Whether the armed failure has happened since the last FailAllocation.
bool AllocationFailed();

// Allocations made through operator new since the program started.
std::int64_t AllocationCount();

// Allocations made through operator new and not yet deleted.
std::int64_t LiveAllocationCount();

// The largest single request since the last ResetLargestRequest.
std::size_t LargestRequest();
void ResetLargestRequest();

// Calls `hook` (if not null) right before the armed allocation fails, so a
// test can note what had happened by then. The hook must not allocate.
using FailureHook = void (*)();
void SetFailureHook(FailureHook hook);

}  // namespace cutweave::testing
