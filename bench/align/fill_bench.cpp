// Fill speed and memory per cell of every kernel on realistic pairs of lists.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <utility>

#include "align/fast_fill.h"
#include "bench/align/realistic_lists.h"

namespace cutweave {
namespace {

const std::pair<SceneList, SceneList>& PairOf(std::int64_t count) {
  static std::map<std::int64_t, std::pair<SceneList, SceneList>> pairs;
  auto [at, fresh] = pairs.try_emplace(count);
  if (fresh) at->second = RealisticPair(static_cast<std::size_t>(count));
  return at->second;
}

void SetCellCounters(benchmark::State& state, double cells, double retainedBytes) {
  // Shown in seconds per cell with an SI prefix: "1.2n" is 1.2 ns a cell.
  state.counters["time/cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes/cell"] = retainedBytes / cells;
  state.counters["cells"] = cells;
}

void BM_FastFill(benchmark::State& state, FillKernel kernel) {
  if (!FastFillSupports(kernel)) {
    state.SkipWithError("this CPU lacks the kernel's instructions");
    return;
  }
  const auto& [first, second] = PairOf(state.range(0));
  MoveGrid moves(static_cast<std::int32_t>(first.size()), static_cast<std::int32_t>(second.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(FastFill(first, second, 20, 25, kernel, moves));
    benchmark::ClobberMemory();
  }
  SetCellCounters(state, static_cast<double>(first.size()) * static_cast<double>(second.size()),
                  static_cast<double>(moves.ByteSize()));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t count : {1'000, 4'000, 8'000, 16'000}) benchmark->Arg(count);
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_FastFill, scalar, FillKernel::kScalar)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FastFill, avx2, FillKernel::kAvx2)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FastFill, avx512, FillKernel::kAvx512)->Apply(Sizes);

}  // namespace
}  // namespace cutweave

BENCHMARK_MAIN();
