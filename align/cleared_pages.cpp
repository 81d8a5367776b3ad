// Cleared pages from the system: an anonymous mapping of ordinary pages, or VirtualAlloc on Windows.
#include "align/cleared_pages.h"

#include <cstdint>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace cutweave {
namespace {

// The smallest page of any system this runs on.
constexpr std::size_t SmallPage = 4096;

constexpr std::size_t RoundUpToPage(std::size_t size) { return (size + SmallPage - 1) / SmallPage * SmallPage; }

}  // namespace

#if defined(_WIN32)

// Windows clears its ordinary pages on first touch too.
void* TakeClearedPages(std::size_t size, std::size_t& mappedSize) {
  if (size > SIZE_MAX - SmallPage) throw std::bad_alloc();
  mappedSize = RoundUpToPage(size);
  void* const pages = ::VirtualAlloc(nullptr, mappedSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) throw std::bad_alloc();
  return pages;
}

// The first touch of each page, wherever it comes, costs the same as
// touching it now.
void FaultInPages(void*, std::size_t) noexcept {}

void ReleasePages(void* pages, std::size_t) noexcept { ::VirtualFree(pages, 0, MEM_RELEASE); }

#else

void* TakeClearedPages(std::size_t size, std::size_t& mappedSize) {
  if (size > SIZE_MAX - SmallPage) throw std::bad_alloc();
  mappedSize = RoundUpToPage(size);
  void* const pages = ::mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_NOHUGEPAGE)
  // Only advice, for systems that would otherwise hand out huge pages
  // unasked; the block works all the same without it.
  static_cast<void>(::madvise(pages, mappedSize, MADV_NOHUGEPAGE));
#endif
  return pages;
}

// One request brings the pages in without a fault each (Linux 5.14 on);
// older systems refuse it, and then each page is touched. Writing a zero
// leaves a cleared page as it was.
void FaultInPages(void* pages, std::size_t size) noexcept {
#if defined(MADV_POPULATE_WRITE)
  if (::madvise(pages, size, MADV_POPULATE_WRITE) == 0) return;
#endif
  auto* const bytes = static_cast<volatile unsigned char*>(pages);
  for (std::size_t page = 0; page < size; page += SmallPage) bytes[page] = 0;
}

void ReleasePages(void* pages, std::size_t mappedSize) noexcept { ::munmap(pages, mappedSize); }

#endif

}  // namespace cutweave
