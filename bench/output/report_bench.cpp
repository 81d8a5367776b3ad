// Benchmarks of the report writer and the frame plan on a path of a million pairs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "cutweave/frame_plan.h"
#include "cutweave/report.h"

namespace cutweave {
namespace {

// Realistic shapes: mostly matches of scenes a few hundred frames long, with
// the odd skip on either side, over frame numbers reaching into the millions.
std::vector<AlignedPair> MakePath(std::size_t count) {
  // The fixed seed gives every run of one build the same path, so timings can be compared.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::int32_t> length(1, 600);
  std::uniform_int_distribution<int> shape(0, 9);
  std::vector<AlignedPair> pairs;
  pairs.reserve(count);
  std::int32_t first = 0;
  std::int32_t second = 0;
  for (std::size_t i = 0; i < count; ++i) {
    AlignedPair pair;
    const int kind = shape(random);
    // Kind 0 drops the first side and kind 1 the second; the other eight values in ten give a
    // match, and no pair lacks both sides.
    pair.hasFirst = kind != 0;
    pair.hasSecond = kind != 1;
    if (pair.hasFirst) {
      // A scene starts where the last one on its side ended, and a skipped side stays where it is.
      // At 600 frames at most, a million pairs reach no further than 600,000,000, which fits 32
      // bits.
      pair.first = {first, first + length(random)};
      first = pair.first.end;
    }
    if (pair.hasSecond) {
      pair.second = {second, second + length(random)};
      second = pair.second.end;
    }
    pairs.push_back(pair);
  }
  return pairs;
}

void BM_WriteReportFile(benchmark::State& state) {
  const auto pairs = MakePath(static_cast<std::size_t>(state.range(0)));
  const auto scratch =
      std::filesystem::temp_directory_path() / ("cutweave-report-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  const auto previous = std::filesystem::current_path();
  // WriteAlignmentReport is given no path, so the working directory is moved to where the size is
  // read below.
  std::filesystem::current_path(scratch);
  for (auto _ : state) {
    WriteAlignmentReport(pairs);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(scratch / ReportFileName));
  // The old working directory is restored before the scratch folder under it is deleted.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(scratch);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteReportFile)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_MapEveryComparisonFrame(benchmark::State& state) {
  const auto pairs = MakePath(static_cast<std::size_t>(state.range(0)));
  const std::int32_t count = ComparisonFrameCount(pairs);
  for (auto _ : state) {
    std::int64_t sum = 0;
    // Adding up the results keeps the calls from being optimised away; the sum is 64-bit because
    // so many frame numbers could overflow 32 bits.
    for (std::int32_t n = 0; n < count; ++n) sum += MapComparisonFrame(pairs, n).frame;
    benchmark::DoNotOptimize(sum);
  }
  // An item here is one comparison frame, not one pair as in the report benchmark.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MapEveryComparisonFrame)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cutweave

BENCHMARK_MAIN();
