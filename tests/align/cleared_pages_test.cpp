// Tests of bringing in a block's pages: every page touched and left cleared,
// and ordinary pages asked for after a dear first huge page.
#include "align/cleared_pages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cutweave {
namespace {

#if defined(__linux__)

constexpr std::size_t HugePage = std::size_t{2} << 20;

// The time each 2 MiB piece takes by the test's clock, which FaultInPages
// reads before and after each piece it times (the first one alone).
std::vector<std::chrono::microseconds> pieceCosts;
std::size_t clockReads = 0;

std::chrono::steady_clock::time_point TestClock() noexcept {
  static std::chrono::steady_clock::time_point time{};
  const std::size_t read = clockReads++;
  if (read % 2 == 1 && read / 2 < pieceCosts.size()) time += pieceCosts[read / 2];
  return time;
}

// One mapping of the process as /proc/self/smaps tells it.
struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::size_t residentKiB = 0;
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

// A block of four whole pieces and a short fifth, brought in by FaultInPages
// with the pieces costing `costs` by its clock.
class FaultInPagesTest : public testing::Test {
 protected:
  static constexpr std::size_t Size = 4 * HugePage + 3 * 4096 + 100;

  void SetUp() override {
    pages_ = static_cast<unsigned char*>(TakeClearedPages(Size, mappedSize_));
    const std::vector<Mapping> before = MappingsOver(pages_, mappedSize_);
    if (before.size() != 1 || !before.front().HasFlag("hg")) {
      GTEST_SKIP() << "this system keeps no huge-page advice for a mapping";
    }
  }

  void TearDown() override {
    if (pages_ != nullptr) ReleasePages(pages_, mappedSize_);
  }

  void FaultIn(std::vector<std::chrono::microseconds> costs) {
    pieceCosts = std::move(costs);
    clockReads = 0;
    FaultInPages(pages_, Size, mappedSize_, TestClock);
  }

  // Every page of the block's first Size bytes is resident and still
  // cleared.
  void ExpectEveryPageInAndCleared() const {
    std::size_t residentKiB = 0;
    for (const Mapping& mapping : MappingsOver(pages_, mappedSize_)) residentKiB += mapping.residentKiB;
    EXPECT_GE(residentKiB * 1024, (Size + 4095) / 4096 * 4096);
    for (std::size_t at = 0; at < Size; at += 4096) ASSERT_EQ(pages_[at], 0) << "at byte " << at;
    EXPECT_EQ(pages_[Size - 1], 0);
  }

  unsigned char* pages_ = nullptr;
  std::size_t mappedSize_ = 0;
};

// Later pieces are not timed: the pages the runs before gave back come
// first, so where the first is cheap a dear one further on would not make
// ordinary pages the better choice for the runs after.
TEST_F(FaultInPagesTest, ACheapFirstHugePageKeepsHugePagesThroughout) {
  const std::chrono::microseconds cheap = DearHugePage / 10;
  for (const std::chrono::microseconds first : {cheap, DearHugePage}) {
    FaultIn({first, 50 * DearHugePage, 50 * DearHugePage});
    const std::vector<Mapping> after = MappingsOver(pages_, mappedSize_);
    ASSERT_EQ(after.size(), 1u) << "first piece " << first.count() << " us";
    EXPECT_TRUE(after.front().HasFlag("hg"));
    EXPECT_FALSE(after.front().HasFlag("nh"));
    ExpectEveryPageInAndCleared();
  }
}

// The first piece is dear, just past the bound: it keeps its huge page, and
// the rest of the block asks for ordinary pages.
TEST_F(FaultInPagesTest, ADearFirstHugePageTurnsTheRestToOrdinaryPages) {
  FaultIn({DearHugePage + std::chrono::microseconds(1)});
  const std::vector<Mapping> after = MappingsOver(pages_, mappedSize_);
  ASSERT_EQ(after.size(), 2u);
  const auto start = reinterpret_cast<std::uintptr_t>(pages_);
  EXPECT_EQ(after[0].end, start + HugePage);
  EXPECT_TRUE(after[0].HasFlag("hg"));
  EXPECT_EQ(after[1].start, start + HugePage);
  EXPECT_EQ(after[1].end, start + mappedSize_);
  EXPECT_TRUE(after[1].HasFlag("nh"));
  EXPECT_FALSE(after[1].HasFlag("hg"));
  ExpectEveryPageInAndCleared();
}

#endif

}  // namespace
}  // namespace cutweave
