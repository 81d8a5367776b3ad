// Tests of bringing in a block's pages: every page in, left cleared, and
// ordinary pages only.
#include "align/cleared_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cutweave {
namespace {

#if defined(__linux__)

// One mapping of the process as /proc/self/smaps tells it.
struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::size_t residentKiB = 0;
  std::size_t hugeKiB = 0;
  std::string flags;

  bool HasFlag(const std::string& flag) const { return (" " + flags + " ").find(" " + flag + " ") != std::string::npos; }
};

// The mappings that overlap [start, start + size), in address order.
std::vector<Mapping> MappingsOver(const void* start, std::size_t size) {
  const auto from = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t to = from + size;
  std::vector<Mapping> all;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (const auto dash = first.find('-'); dash != std::string::npos && first.back() != ':') {
      Mapping mapping;
      mapping.start = std::stoull(first.substr(0, dash), nullptr, 16);
      mapping.end = std::stoull(first.substr(dash + 1), nullptr, 16);
      all.push_back(mapping);
    } else if (!all.empty() && first == "Rss:") {
      fields >> all.back().residentKiB;
    } else if (!all.empty() && first == "AnonHugePages:") {
      fields >> all.back().hugeKiB;
    } else if (!all.empty() && first == "VmFlags:") {
      std::getline(fields, all.back().flags);
      all.back().flags.erase(0, all.back().flags.find_first_not_of(' '));
    }
  }
  std::vector<Mapping> over;
  for (const Mapping& mapping : all) {
    if (mapping.start < to && mapping.end > from) over.push_back(mapping);
  }
  return over;
}

constexpr std::size_t Page = 4096;

// A block of several 2 MiB pieces and a short end, so that huge pages could
// back it if the system gave them: every page comes in, cleared, and none
// of them huge.
TEST(FaultInPagesTest, BringsInEveryPageClearedAndOrdinary) {
  constexpr std::size_t Size = 5 * (std::size_t{2} << 20) + 3 * Page + 100;
  std::size_t mappedSize = 0;
  auto* const pages = static_cast<unsigned char*>(TakeClearedPages(Size, mappedSize));
  ASSERT_GE(mappedSize, Size);
  FaultInPages(pages, Size);
  std::vector<unsigned char> resident((Size + Page - 1) / Page);
  ASSERT_EQ(::mincore(pages, Size, resident.data()), 0);
  for (std::size_t page = 0; page < resident.size(); ++page) ASSERT_EQ(resident[page] & 1, 1) << "page " << page;
  for (const Mapping& mapping : MappingsOver(pages, mappedSize)) {
    EXPECT_EQ(mapping.hugeKiB, 0u);
    EXPECT_FALSE(mapping.HasFlag("hg"));
  }
  for (std::size_t at = 0; at < Size; at += Page) ASSERT_EQ(pages[at], 0) << "at byte " << at;
  EXPECT_EQ(pages[Size - 1], 0);
  ReleasePages(pages, mappedSize);
}

#endif

}  // namespace
}  // namespace cutweave
