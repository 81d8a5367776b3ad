// Cleared pages from the system: an aligned mapping with huge-page advice, or VirtualAlloc on Windows.
#include "align/cleared_pages.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace cutweave {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// The smallest page of any system this runs on.
constexpr std::size_t SmallPage = 4096;

constexpr std::size_t RoundUpToHugePage(std::size_t size) { return (size + HugePage - 1) / HugePage * HugePage; }

}  // namespace

#if defined(_WIN32)

// Large pages need a privilege that ordinary users lack, so Windows gets
// its ordinary pages, which it also clears on first touch.
void* TakeClearedPages(std::size_t size, std::size_t& mappedSize) {
  mappedSize = RoundUpToHugePage(size);
  void* const pages = ::VirtualAlloc(nullptr, mappedSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) throw std::bad_alloc();
  return pages;
}

// Ordinary pages only: the first touch of each, wherever it comes, costs
// the same as touching it now.
void FaultInPages(void*, std::size_t, std::size_t, std::chrono::steady_clock::time_point (*)() noexcept) {}

void ReleasePages(void* pages, std::size_t) noexcept { ::VirtualFree(pages, 0, MEM_RELEASE); }

#else

// The mapping is reserved one huge page larger than needed, and the
// unaligned head and the tail beyond the rounded size are given back, so
// that every 2 MiB of the block can be one huge page.
void* TakeClearedPages(std::size_t size, std::size_t& mappedSize) {
  if (size > SIZE_MAX - 2 * HugePage) throw std::bad_alloc();
  mappedSize = RoundUpToHugePage(size);
  const std::size_t reserved = mappedSize + HugePage;
  void* const reservation = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reservation == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(reservation);
  const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
  const std::uintptr_t end = start + reserved;
  if (aligned > start) ::munmap(reservation, aligned - start);
  if (end > aligned + mappedSize) ::munmap(reinterpret_cast<void*>(aligned + mappedSize), end - aligned - mappedSize);
  void* const pages = reinterpret_cast<void*>(aligned);
  // Only advice: without huge pages the block works all the same.
  static_cast<void>(::madvise(pages, mappedSize, MADV_HUGEPAGE));
  return pages;
}

// The first touch of a huge page brings it in whole, and the other touches
// of its 2 MiB cost nothing then; ordinary pages come in one by one.
// Writing a zero leaves a cleared page as it was.
void FaultInPages(void* pages, std::size_t size, std::size_t mappedSize,
                  std::chrono::steady_clock::time_point (*now)() noexcept) {
  auto* const bytes = static_cast<volatile unsigned char*>(pages);
  const auto touch = [bytes](std::size_t from, std::size_t to) {
    for (std::size_t page = from; page < to; page += SmallPage) bytes[page] = 0;
  };
  const std::size_t first = std::min(size, HugePage);
  const auto began = now();
  touch(0, first);
  if (now() - began > DearHugePage && HugePage < mappedSize) {
    static_cast<void>(::madvise(static_cast<unsigned char*>(pages) + HugePage, mappedSize - HugePage, MADV_NOHUGEPAGE));
  }
  touch(first, size);
}

void ReleasePages(void* pages, std::size_t mappedSize) noexcept { ::munmap(pages, mappedSize); }

#endif

}  // namespace cutweave
