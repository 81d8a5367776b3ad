// Time and memory per cell of the alignment table on realistic film-length lists.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "align/alignment_table.h"
#include "bench/align/live_bytes.h"
#include "bench/align/realistic_lists.h"

namespace cutweave::bench {
namespace {

// Builds the table of two realistic lists of state.range(0) scenes and takes
// its path, as the plug-in does. "bytes_per_cell" is what a finished table
// keeps, its copies of the lists and its mapped grid included.
void BM_AlignmentTable(benchmark::State& state, FillKernel kernel) {
  const auto [first, second] = RealisticPair(static_cast<std::size_t>(state.range(0)));
  const double cells = static_cast<double>(first.size()) * static_cast<double>(second.size());
  std::size_t retained = 0;
  for (auto _ : state) {
    const std::size_t before = LiveBytes();
    const AlignmentTable table(first, second, 20, 25, kernel);
    // A large grid is mapped straight from the system, past operator new.
    const MoveGrid& moves = table.Moves();
    retained = LiveBytes() - before + (moves.Mapped() ? moves.ByteSize() : 0);
    benchmark::DoNotOptimize(table.BestPath());
  }
  state.counters["ns_per_cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_cell"] = static_cast<double>(retained) / cells;
  state.counters["cells"] = cells;
}
BENCHMARK_CAPTURE(BM_AlignmentTable, generic, FillKernel::Generic)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AlignmentTable, fastest, FillKernel::Auto)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cutweave::bench

BENCHMARK_MAIN();
