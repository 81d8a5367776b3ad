// Aligns the largest table the system accepts, as a run aligns it, and prints how long it took;
// run it under `/usr/bin/time -v` for the peak memory.
#include <chrono>
#include <cstdio>
#include <span>

#include "bench/align/realistic_lists.h"
#include "cutweave/alignment.h"

int main() {
  using namespace cutweave;
  // 32,767 x 32,769 = 1,073,741,823 cells, placeholders included.
  auto [first, second] = RealisticPair(40'000);
  first.resize(32'767);
  second.resize(32'769);
  const auto start = std::chrono::steady_clock::now();
  const Alignment alignment =
      Align(std::span<const Scene>(first).subspan(1), std::span<const Scene>(second).subspan(1), AlignmentCosts{20, 25});
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double cells = static_cast<double>(first.size()) * static_cast<double>(second.size());
  std::printf("%zu x %zu cells (%.0f) aligned in %.2f s (%.2f ns a cell), %zu rows, cost %lld\n", first.size(),
              second.size(), cells, elapsed.count(), elapsed.count() * 1e9 / cells, alignment.rows.size(),
              static_cast<long long>(alignment.totalCost));
  return 0;
}
