// The yardstick for whole runs: the same alignment as a plain dynamic programme over a flat 32-bit table.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "align/scene_list_reader.h"

namespace {

std::int32_t Length(const cutweave::Scene& scene) { return scene.end - scene.start; }

std::int32_t Square(std::int32_t d) { return d * d; }

}  // namespace

// Every cell's cost in one flat table, the five moves tried in their tie
// order, and the path read back by finding which move gave each cost.
int main(int argc, char** argv) {
  using cutweave::Scene;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FIRST_FILE SECOND_FILE\n", argv[0]);
    return 2;
  }
  const cutweave::SceneList a = cutweave::ReadSceneList(argv[1]);
  const cutweave::SceneList b = cutweave::ReadSceneList(argv[2]);
  const std::size_t cols = a.size();
  const std::size_t rows = b.size();
  constexpr std::int32_t skip = 20;
  constexpr std::int32_t merge = 25;
  std::vector<std::int32_t> cost(cols * rows);
  const auto at = [&](std::size_t c, std::size_t r) -> std::int32_t& { return cost[c + r * cols]; };
  const auto span = [](const Scene& earlier, const Scene& later) { return later.end - earlier.start; };
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      std::int32_t best = c == 0 && r == 0 ? 0 : INT32_MAX;
      if (c >= 1 && r >= 1) best = std::min(best, at(c - 1, r - 1) + Square(Length(a[c]) - Length(b[r])));
      if (c >= 1) best = std::min(best, at(c - 1, r) + skip);
      if (r >= 1) best = std::min(best, at(c, r - 1) + skip);
      if (c >= 2 && r >= 1) best = std::min(best, at(c - 2, r - 1) + merge + Square(span(a[c - 1], a[c]) - Length(b[r])));
      if (r >= 2 && c >= 1) best = std::min(best, at(c - 1, r - 2) + merge + Square(span(b[r - 1], b[r]) - Length(a[c])));
      at(c, r) = best;
    }
  }
  std::size_t c = cols - 1;
  std::size_t r = rows - 1;
  std::size_t pairs = 0;
  while (c > 0 || r > 0) {
    const std::int32_t here = at(c, r);
    if (c >= 1 && r >= 1 && here == at(c - 1, r - 1) + Square(Length(a[c]) - Length(b[r]))) {
      --c, --r;
    } else if (c >= 1 && here == at(c - 1, r) + skip) {
      --c;
    } else if (r >= 1 && here == at(c, r - 1) + skip) {
      --r;
    } else if (c >= 2 && r >= 1 && here == at(c - 2, r - 1) + merge + Square(span(a[c - 1], a[c]) - Length(b[r]))) {
      c -= 2, --r;
    } else {
      --c, r -= 2;
    }
    ++pairs;
  }
  std::printf("cost %d, %zu pairs\n", at(cols - 1, rows - 1), pairs);
  return 0;
}
