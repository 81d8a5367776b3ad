// Aligns the largest table the system accepts and prints how long it took;
// run it under `/usr/bin/time -v` for the peak memory.
#include <chrono>
#include <cstdio>

#include "align/alignment_table.h"
#include "bench/align/realistic_lists.h"

int main() {
  using namespace cutweave;
  // 32,767 x 32,769 = 1,073,741,823 cells, placeholders included.
  auto [first, second] = RealisticPair(40'000);
  first.resize(32'767);
  second.resize(32'769);
  const auto start = std::chrono::steady_clock::now();
  const AlignmentTable table(std::move(first), std::move(second), 20, 25);
  const AlignedPairList path = table.BestPath();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double cells = static_cast<double>(table.Cols()) * static_cast<double>(table.Rows());
  std::printf("%d x %d cells (%.0f) aligned in %.2f s (%.2f ns a cell), %zu pairs, cost %lld, %zu bytes of cells\n",
              table.Cols(), table.Rows(), cells, elapsed.count(), elapsed.count() * 1e9 / cells, path.size(),
              static_cast<long long>(table.BestCost()), table.CellBytes());
  return 0;
}
