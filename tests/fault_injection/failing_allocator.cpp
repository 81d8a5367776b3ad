// Replaces every form of the global operator new and delete, so that the
// whole test program (and any module it loads that takes these symbols from
// the program) allocates through the counters here.
#include "tests/fault_injection/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace cutweave::testing {
namespace {

// Every form of new ends in Allocate, which numbers the request, refuses it if it is the armed one
// and otherwise takes memory from the C library, while every form of delete ends in Deallocate.
// The counters are atomics shared by all threads and initialised at compile time, so allocations
// made during static initialisation already find them ready. A test arms with FailAllocation, runs
// its operation and reads AllocationFailed before calling FailAllocation again, since each such
// call clears the flag.
std::atomic<std::int64_t> allocations{0};
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> failAt{0};  // allocation number that fails; 0: none
std::atomic<bool> failed{false};
std::atomic<std::size_t> largest{0};
std::atomic<FailureHook> failureHook{nullptr};

// Counts one request and says whether it is the one chosen to fail.
bool CountAndDecideFailure(std::size_t size) {
  // fetch_add gives the count before this request, so adding one numbers requests from 1 and
  // leaves 0 free to mean unarmed.
  const std::int64_t number = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  std::size_t seen = largest.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop ends as soon as another thread has stored a size
  // at least as large.
  while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  std::int64_t target = failAt.load(std::memory_order_relaxed);
  if (target == 0 || number != target) return false;
  // Disarms before failing, so no later request is refused. If the target was changed meanwhile,
  // the exchange fails and this request goes ahead.
  if (!failAt.compare_exchange_strong(target, 0)) return false;
  if (FailureHook hook = failureHook.load()) hook();
  failed.store(true);
  return true;
}

void* Allocate(std::size_t size, std::size_t alignment) {
  if (CountAndDecideFailure(size)) return nullptr;
  // malloc(0) may return null, which would pass for exhaustion, while operator new must give a
  // real pointer even for size zero.
  if (size == 0) size = 1;
  void* memory = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    memory = std::malloc(size);
  } else if (posix_memalign(&memory, alignment, size) != 0) {
    // posix_memalign need not leave the pointer null when it fails.
    memory = nullptr;
  }
  // Refused requests are counted in `allocations` but not here, so a failure leaves the live count
  // unchanged.
  if (memory != nullptr) live.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* memory = Allocate(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

// Deleting null is legal and was never counted, so it must not lower the live count. free takes
// memory from both malloc and posix_memalign, so one function serves every delete.
void Deallocate(void* memory) noexcept {
  if (memory == nullptr) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  std::free(memory);
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void FailAllocation(std::int64_t k) {
  failed.store(false);
  // The target is an absolute number: after 500 allocations, k = 3 arms number 503. Allocations by
  // other threads count towards it too.
  failAt.store(k > 0 ? allocations.load() + k : 0);
}

bool AllocationFailed() { return failed.load(); }
std::int64_t AllocationCount() { return allocations.load(); }
std::int64_t LiveAllocationCount() { return live.load(); }
std::size_t LargestRequest() { return largest.load(); }
void ResetLargestRequest() { largest.store(0); }
void SetFailureHook(FailureHook hook) { failureHook.store(hook); }

}  // namespace cutweave::testing

using cutweave::testing::Allocate;
using cutweave::testing::AllocateOrThrow;
using cutweave::testing::Deallocate;
using cutweave::testing::kPlain;

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
// The nothrow forms hand the null straight back, as an exception leaving a noexcept function would
// end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* memory) noexcept { Deallocate(memory); }
void operator delete[](void* memory) noexcept { Deallocate(memory); }
// The sized and aligned forms can ignore their extra arguments, because free needs only the
// pointer.
void operator delete(void* memory, std::size_t) noexcept { Deallocate(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Deallocate(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Deallocate(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Deallocate(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { Deallocate(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { Deallocate(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { Deallocate(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { Deallocate(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Deallocate(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Deallocate(memory); }
