// Time and memory per cell of the table's fill, every kernel side by side on
// realistic pairs of lists, the fill alone into a reused grid, and the
// reading of a million-scene list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include <malloc.h>
#include <unistd.h>

#include "align/alignment_table.h"
#include "align/fill/fast_fill.h"
#include "align/move_grid.h"
#include "align/scene_list_reader.h"
#include "bench/align/realistic_lists.h"

namespace cutweave {
namespace {

const std::pair<SceneList, SceneList>& PairOf(std::int64_t count) {
  static std::map<std::int64_t, std::pair<SceneList, SceneList>> pairs;
  auto [at, fresh] = pairs.try_emplace(count);
  if (fresh) at->second = RealisticPair(static_cast<std::size_t>(count));
  return at->second;
}

// The whole construction of a table: allocation, fill and final cost.
// time/cell is shown in seconds with an SI prefix ("1.2n" is 1.2 ns a
// cell); bytes/cell is what the table keeps once built.
void BM_AlignmentTable(benchmark::State& state, FillKernel kernel) {
  if (kernel != FillKernel::Generic && !FastFillSupports(kernel)) {
    state.SkipWithError("this CPU lacks the kernel's instructions");
    return;
  }
  const auto& [first, second] = PairOf(state.range(0));
  std::size_t retained = 0;
  for (auto _ : state) {
    const AlignmentTable table(first, second, 20, 25, kernel);
    benchmark::DoNotOptimize(table.BestCost());
    retained = table.CellBytes();
  }
  const double cells = static_cast<double>(first.size()) * static_cast<double>(second.size());
  state.counters["time/cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes/cell"] = static_cast<double>(retained) / cells;
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t count : {1'000, 4'000, 8'000, 16'000}) benchmark->Arg(count);
  benchmark->Unit(benchmark::kMillisecond);
}

// The generic fill takes seconds a table at the larger sizes: one run each.
void GenericSizes(benchmark::internal::Benchmark* benchmark) { Sizes(benchmark->Iterations(1)); }

BENCHMARK_CAPTURE(BM_AlignmentTable, generic, FillKernel::Generic)->Apply(GenericSizes);
BENCHMARK_CAPTURE(BM_AlignmentTable, sse2, FillKernel::Sse2)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_AlignmentTable, avx2, FillKernel::Avx2)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_AlignmentTable, avx512, FillKernel::Avx512)->Apply(Sizes);

// The fill alone, into one grid reused from fill to fill, so that no page
// is touched for the first time: the kernel's own speed, as apart from
// what a fresh table's pages cost.
void BM_FillReusingGrid(benchmark::State& state, FillKernel kernel) {
  if (!FastFillSupports(kernel)) {
    state.SkipWithError("this CPU lacks the kernel's instructions");
    return;
  }
  const auto& [first, second] = PairOf(state.range(0));
  MoveGrid grid(static_cast<std::int32_t>(first.size()), static_cast<std::int32_t>(second.size()));
  for (auto _ : state) benchmark::DoNotOptimize(FastFill(first, second, 20, 25, kernel, grid));
  const double cells = static_cast<double>(first.size()) * static_cast<double>(second.size());
  state.counters["time/cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_FillReusingGrid, sse2, FillKernel::Sse2)->Arg(8'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillReusingGrid, avx2, FillKernel::Avx2)->Arg(8'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillReusingGrid, avx512, FillKernel::Avx512)->Arg(8'000)->Unit(benchmark::kMillisecond);

// Reading a list of a million scenes of realistic lengths from its file.
void BM_ReadSceneList(benchmark::State& state) {
  const SceneList scenes = RealisticPair(static_cast<std::size_t>(state.range(0))).first;
  const auto path =
      std::filesystem::temp_directory_path() / ("cutweave-read-bench-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream file(path);
    file << scenes.back().end << '\n';
    for (std::size_t k = 1; k < scenes.size(); ++k) file << scenes[k].start << '\n';
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadSceneList(path.string()).size());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ReadSceneList)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cutweave

// glibc raises its mapping threshold as large blocks are freed, up to 32 MiB,
// so a table built after another would get its blocks from the pages the
// last one left behind; a fixed threshold, the one a fresh process starts
// with, gives every table fresh pages, as a real run gets them.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
