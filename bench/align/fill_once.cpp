// Builds one alignment table in a fresh process and prints how long it took a cell, as a real run pays it.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "align/alignment_table.h"
#include "align/fill/fast_fill.h"
#include "align/scene_list_reader.h"

int main(int argc, char** argv) {
  using namespace cutweave;
  const std::map<std::string, FillKernel> kernels = {{"generic", FillKernel::Generic}, {"scalar", FillKernel::Scalar},
                                                     {"avx2", FillKernel::Avx2},       {"avx512", FillKernel::Avx512},
                                                     {"auto", FillKernel::Auto}};
  const auto kernel = argc == 4 ? kernels.find(argv[3]) : kernels.end();
  if (kernel == kernels.end()) {
    std::fprintf(stderr, "usage: %s FIRST_FILE SECOND_FILE generic|scalar|avx2|avx512|auto\n", argv[0]);
    return 2;
  }
  if (kernel->second != FillKernel::Generic && !FastFillSupports(kernel->second)) {
    std::fprintf(stderr, "%s: this CPU lacks the %s kernel's instructions\n", argv[0], argv[3]);
    return 1;
  }
  const SceneList first = ReadSceneList(argv[1]);
  const SceneList second = ReadSceneList(argv[2]);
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
  const double cells = static_cast<double>(table.Cols()) * static_cast<double>(table.Rows());
  std::printf("cpu %.4f ns/cell, wall %.4f ns/cell, %.0f cells, cost %lld\n", cpuSeconds * 1e9 / cells,
              elapsed.count() * 1e9 / cells, cells, static_cast<long long>(table.BestCost()));
  return 0;
}
