// Counts live heap bytes by replacing the global operator new and delete.
#include "bench/align/live_bytes.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace cutweave::bench {
namespace {

std::atomic<std::size_t> liveBytes{0};

void* Allocate(std::size_t size) {
  // malloc may return null for zero bytes, which the next line would take for a failure, so an
  // empty request gets one byte.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  // The block's usable size, which may exceed the request, is counted because Release can ask for
  // the same figure from the pointer alone.
  liveBytes.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed);
  return memory;
}

void Release(void* memory) noexcept {
  if (memory == nullptr) return;
  // The size must be read before the block is freed.
  liveBytes.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
  std::free(memory);
}

}  // namespace

std::size_t LiveBytes() noexcept { return liveBytes.load(std::memory_order_relaxed); }

}  // namespace cutweave::bench

void* operator new(std::size_t size) { return cutweave::bench::Allocate(size); }
void* operator new[](std::size_t size) { return cutweave::bench::Allocate(size); }
void operator delete(void* memory) noexcept { cutweave::bench::Release(memory); }
void operator delete[](void* memory) noexcept { cutweave::bench::Release(memory); }
// The sized forms ignore the size they are given, since the count holds usable sizes.
void operator delete(void* memory, std::size_t) noexcept { cutweave::bench::Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { cutweave::bench::Release(memory); }
