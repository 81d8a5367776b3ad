// Reading a scene list of a million numbers, and refusing two lists past the cell limit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "align/alignment_table.h"
#include "align/scene_list_reader.h"

namespace cutweave {
namespace {

constexpr int kNumbers = 1'000'000;

// A scene-list file of kNumbers numbers (the total and 999,999 boundaries)
// in the temp directory, removed again when the program ends.
class MillionNumberFile {
 public:
  MillionNumberFile()
      : path(std::filesystem::temp_directory_path() / ("cutweave-million-" + std::to_string(::getpid()) + ".txt")) {
    std::ofstream file(path);
    file << (kNumbers - 1) * 25 << '\n';
    for (int k = 0; k + 1 < kNumbers; ++k) file << k * 25 << '\n';
  }
  ~MillionNumberFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  MillionNumberFile(const MillionNumberFile&) = delete;
  MillionNumberFile& operator=(const MillionNumberFile&) = delete;

  std::string Name() const { return path.string(); }

 private:
  std::filesystem::path path;
};

void BM_ReadMillionNumberSceneList(benchmark::State& state) {
  static const MillionNumberFile million;
  const std::string file = million.Name();
  for (auto _ : state) {
    SceneList list = ReadSceneList(file);
    if (list.size() != kNumbers) state.SkipWithError("the list does not hold a scene per boundary");
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(BM_ReadMillionNumberSceneList)->Unit(benchmark::kMillisecond);

// 32,768 x 32,768 cells, one past the limit: refused before any grid is made.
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
