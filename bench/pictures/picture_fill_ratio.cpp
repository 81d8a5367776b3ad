// Prints how much longer the alignment that weighs pictures takes than the one by lengths alone.
//
// Usage: cutweave_picture_fill_ratio [SCENES [REPEATS]]  (default 2000 and 5)
// Both align the same realistic pair of SCENES x about SCENES scenes; every
// scene has a signature, so every cell pays its picture term. The best of
// REPEATS runs of each is compared.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "bench/align/realistic_lists.h"
#include "cutweave/pictures.h"

namespace {

using cutweave::PictureSignature;
using Pictures = std::vector<std::optional<PictureSignature>>;

Pictures RandomPictures(std::size_t count, std::mt19937& random) {
  std::normal_distribution<float> cell(0, 1);
  Pictures pictures(count);
  for (auto& picture : pictures) {
    picture.emplace();
    double squares = 0;
    for (float& value : picture->cells) {
      value = cell(random);
      squares += double{value} * value;
    }
    for (float& value : picture->cells) value = static_cast<float>(value / std::sqrt(squares));
  }
  return pictures;
}

template <class Run>
double BestSeconds(int repeats, Run run) {
  double best = 1e30;
  for (int k = 0; k < repeats; ++k) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t scenes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  auto [firstList, secondList] = cutweave::RealisticPair(scenes);
  const std::vector<cutweave::Scene> first(firstList.begin() + 1, firstList.end());
  const std::vector<cutweave::Scene> second(secondList.begin() + 1, secondList.end());
  std::mt19937 random(1);
  const Pictures firstPictures = RandomPictures(first.size(), random);
  const Pictures secondPictures = RandomPictures(second.size(), random);
  std::int64_t sink = 0;
  const double lengths = BestSeconds(repeats, [&] { sink += cutweave::Align(first, second).totalCost; });
  const double pictures = BestSeconds(repeats, [&] {
    sink += cutweave::AlignWithPictures(first, second, {}, firstPictures, secondPictures,
                                        cutweave::DefaultPictureWeight)
                .totalCost;
  });
  std::printf("%zu x %zu scenes: by lengths %.1f ms, with pictures %.1f ms, ratio %.2f (checksum %lld)\n",
              first.size(), second.size(), lengths * 1e3, pictures * 1e3, pictures / lengths,
              static_cast<long long>(sink));
  return 0;
}
