// Writes a realistic pair of scene-list files of N scenes each, for timing whole runs on them.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "align/scene.h"
#include "bench/align/realistic_lists.h"

namespace {

// The file format: the total, then the first frame of every scene.
bool WriteList(const cutweave::SceneList& scenes, const std::string& path) {
  std::ofstream file(path);
  file << scenes.back().end << '\n';
  for (std::size_t k = 1; k < scenes.size(); ++k) file << scenes[k].start << '\n';
  return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SCENES FIRST_FILE SECOND_FILE\n", argv[0]);
    return 2;
  }
  const auto count = std::strtoul(argv[1], nullptr, 10);
  const auto [first, second] = cutweave::RealisticPair(count);
  if (!WriteList(first, argv[2]) || !WriteList(second, argv[3])) {
    std::fprintf(stderr, "%s: cannot write the scene lists\n", argv[0]);
    return 1;
  }
  return 0;
}
