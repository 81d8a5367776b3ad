// Refusing two lists whose table would pass the cell limit: at once, before any grid.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "align/alignment_table.h"

namespace cutweave {
namespace {

// 32,768 x 32,768 cells, one past the limit.
void BM_RefuseTablePastCellLimit(benchmark::State& state) {
  SceneList list{Scene{}};
  for (int k = 1; k < 32768; ++k) list.push_back({k - 1, k});
  for (auto _ : state) {
    try {
      const AlignmentTable table(list, list, 20, 25);
      state.SkipWithError("a table past the cell limit was built");
    } catch (const std::length_error&) {
    }
  }
}
BENCHMARK(BM_RefuseTablePastCellLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cutweave

BENCHMARK_MAIN();
