// Builds one alignment table in a fresh process and prints how long it took a cell, as a real run pays it;
// with "warm", how long the kernel alone took a cell, filling a grid a second time.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "align/alignment_table.h"
#include "align/fill/fast_fill.h"
#include "align/move_grid.h"
#include "align/scene_list_reader.h"

namespace {

void PrintTimes(double cpuSeconds, double wallSeconds, double cells, cutweave::Cost cost) {
  std::printf("cpu %.4f ns/cell, wall %.4f ns/cell, %.0f cells, cost %lld\n", cpuSeconds * 1e9 / cells,
              wallSeconds * 1e9 / cells, cells, static_cast<long long>(cost));
}

double CpuSeconds() {
  std::timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The second fill of one grid: its pages are in and the lists in the
// cache, so this is the kernel's own speed.
int WarmFill(const cutweave::SceneList& first, const cutweave::SceneList& second, cutweave::FillKernel kernel) {
  using namespace cutweave;
  const auto cols = static_cast<std::int32_t>(first.size());
  const auto rows = static_cast<std::int32_t>(second.size());
  MoveGrid grid(cols, rows);
  static_cast<void>(FastFill(first, second, 20, 25, kernel, grid));
  const double cpuStart = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const Cost cost = FastFill(first, second, 20, 25, kernel, grid);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  PrintTimes(CpuSeconds() - cpuStart, elapsed.count(), static_cast<double>(cols) * static_cast<double>(rows), cost);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace cutweave;
  const std::map<std::string, FillKernel> kernels = {{"generic", FillKernel::Generic}, {"sse2", FillKernel::Sse2},
                                                     {"avx2", FillKernel::Avx2},       {"avx512", FillKernel::Avx512},
                                                     {"auto", FillKernel::Auto}};
  const bool warm = argc == 5 && std::string(argv[4]) == "warm";
  const auto kernel = argc == 4 || warm ? kernels.find(argv[3]) : kernels.end();
  if (kernel == kernels.end()) {
    std::fprintf(stderr, "usage: %s FIRST_FILE SECOND_FILE generic|sse2|avx2|avx512|auto [warm]\n", argv[0]);
    return 2;
  }
  if (kernel->second != FillKernel::Generic && !FastFillSupports(kernel->second)) {
    std::fprintf(stderr, "%s: this CPU lacks the %s kernel's instructions\n", argv[0], argv[3]);
    return 1;
  }
  const SceneList first = ReadSceneList(argv[1]);
  const SceneList second = ReadSceneList(argv[2]);
  if (warm) {
    if (kernel->second == FillKernel::Generic) {
      std::fprintf(stderr, "%s: the generic fill has no warm form\n", argv[0]);
      return 2;
    }
    return WarmFill(first, second, kernel->second);
  }
  // The processor time as well as the wall time: on a shared machine the
  // process may wait for a processor, which the former leaves out.
  std::timespec cpuStart{};
  std::timespec cpuEnd{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  const auto start = std::chrono::steady_clock::now();
  const AlignmentTable table(first, second, 20, 25, kernel->second);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
  const double cpuSeconds = static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) +
                            static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) * 1e-9;
  PrintTimes(cpuSeconds, elapsed.count(), static_cast<double>(table.Cols()) * static_cast<double>(table.Rows()),
             table.BestCost());
  return 0;
}
