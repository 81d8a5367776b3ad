// Fuzz target: the alignment of two decoded scene lists (at most 64 scenes a
// side) under two decoded costs, checked three ways: the path uses every
// scene once and in order, its cost recomputed from its pairs is the table's,
// and it is the path of a plain dynamic programme written here.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "align/alignment_table.h"
#include "align/fill/checkpointed_path.h"
#include "align/fill/fast_fill.h"
#include "align/fill/fill_kernel.h"
#include "align/scene.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_target.h"

namespace cutweave::fuzz {
namespace {

// Exact: no sum or square of 32-bit bounds over a few hundred pairs comes near its range.
__extension__ typedef __int128 Exact;

constexpr int MaxScenes = 64;

Exact Length(const Scene& scene) { return Exact{scene.end} - Exact{scene.start}; }
Exact Square(Exact d) { return d * d; }
Scene Span(const Scene& earlier, const Scene& later) { return {earlier.start, later.end}; }

struct Problem {
  SceneList first;
  SceneList second;
  std::int32_t skipcost = 20;
  std::int32_t mergecost = 25;
};

SceneList DecodeList(FuzzInput& input, int scenes, bool contiguous, bool oddPlaceholder) {
  SceneList list;
  list.push_back(oddPlaceholder ? Scene{input.Int32(), input.Int32()} : Scene{0, 0});
  std::int32_t end = 0;
  for (int k = 0; k < scenes; ++k) {
    const std::int32_t start = contiguous ? end : input.NumberNear(end);
    end = input.NumberNear(start);
    list.push_back({start, end});
  }
  return list;
}

Problem Decode(FuzzInput& input) {
  const int firstScenes = input.Byte() % (MaxScenes + 1);
  const int secondScenes = input.Byte() % (MaxScenes + 1);
  const std::uint8_t flags = input.Byte();
  Problem problem;
  if ((flags & 1) != 0) {
    problem.skipcost = input.NumberNear(20);
    problem.mergecost = input.NumberNear(25);
  }
  problem.first = DecodeList(input, firstScenes, (flags & 2) == 0, (flags & 8) != 0);
  problem.second = DecodeList(input, secondScenes, (flags & 4) == 0, (flags & 8) != 0);
  return problem;
}

// The cells' candidates in the order they are offered, which breaks ties.
enum class ReferenceMove { Start, Match, SkipFirst, SkipSecond, MergeFirst, MergeSecond };

struct ReferenceCell {
  Exact cost = 0;
  ReferenceMove move = ReferenceMove::Start;
  bool filled = false;
};

// The whole table, rows outer and columns inner; a candidate replaces the
// cell's step only when strictly cheaper.
std::pair<AlignedPairList, Exact> ReferenceAlignment(const Problem& p) {
  const int cols = static_cast<int>(p.first.size());
  const int rows = static_cast<int>(p.second.size());
  std::vector<ReferenceCell> cells(static_cast<std::size_t>(cols * rows));
  auto cell = [&](int c, int r) -> ReferenceCell& { return cells[static_cast<std::size_t>(c + r * cols)]; };
  const auto& a = p.first;
  const auto& b = p.second;
  auto at = [](const SceneList& list, int k) { return list[static_cast<std::size_t>(k)]; };
  cell(0, 0).filled = true;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      ReferenceCell& here = cell(c, r);
      auto offer = [&](ReferenceMove move, Exact cost) {
        if (!here.filled || cost < here.cost) here = {cost, move, true};
      };
      if (c >= 1 && r >= 1) offer(ReferenceMove::Match, cell(c - 1, r - 1).cost + Square(Length(at(a, c)) - Length(at(b, r))));
      if (c >= 1) offer(ReferenceMove::SkipFirst, cell(c - 1, r).cost + p.skipcost);
      if (r >= 1) offer(ReferenceMove::SkipSecond, cell(c, r - 1).cost + p.skipcost);
      if (c >= 2 && r >= 1) {
        offer(ReferenceMove::MergeFirst, cell(c - 2, r - 1).cost + p.mergecost +
                               Square(Length(Span(at(a, c - 1), at(a, c))) - Length(at(b, r))));
      }
      if (r >= 2 && c >= 1) {
        offer(ReferenceMove::MergeSecond, cell(c - 1, r - 2).cost + p.mergecost +
                                Square(Length(Span(at(b, r - 1), at(b, r))) - Length(at(a, c))));
      }
    }
  }
  AlignedPairList reversed;
  int c = cols - 1;
  int r = rows - 1;
  while (cell(c, r).move != ReferenceMove::Start) {
    switch (cell(c, r).move) {
      case ReferenceMove::Match: reversed.push_back({true, true, at(a, c), at(b, r)}); c -= 1; r -= 1; break;
      case ReferenceMove::SkipFirst: reversed.push_back({true, false, at(a, c), {}}); c -= 1; break;
      case ReferenceMove::SkipSecond: reversed.push_back({false, true, {}, at(b, r)}); r -= 1; break;
      case ReferenceMove::MergeFirst: reversed.push_back({true, true, Span(at(a, c - 1), at(a, c)), at(b, r)}); c -= 2; r -= 1; break;
      case ReferenceMove::MergeSecond: reversed.push_back({true, true, at(a, c), Span(at(b, r - 1), at(b, r))}); c -= 1; r -= 2; break;
      case ReferenceMove::Start: break;
    }
  }
  return {AlignedPairList(reversed.rbegin(), reversed.rend()), cell(cols - 1, rows - 1).cost};
}

// Reads the path back against the two lists: every way its pairs can consume
// the scenes in order (a pair side may be one scene or the span of two), and
// the cheapest cost of those that consume both lists whole. Nothing when no
// reading consumes both lists.
std::optional<Exact> CostFromPairs(const Problem& p, const AlignedPairList& path) {
  const int n = static_cast<int>(p.first.size()) - 1;
  const int m = static_cast<int>(p.second.size()) - 1;
  auto at = [](const SceneList& list, int k) { return list[static_cast<std::size_t>(k)]; };
  std::map<std::pair<int, int>, Exact> states{{{0, 0}, 0}};
  for (const AlignedPair& pair : path) {
    std::map<std::pair<int, int>, Exact> next;
    auto reach = [&](int i, int j, Exact cost) {
      auto [it, inserted] = next.try_emplace({i, j}, cost);
      if (!inserted && cost < it->second) it->second = cost;
    };
    for (const auto& [position, cost] : states) {
      const auto [i, j] = position;
      const bool oneFirst = i + 1 <= n && pair.first == at(p.first, i + 1);
      const bool twoFirst = i + 2 <= n && pair.first == Span(at(p.first, i + 1), at(p.first, i + 2));
      const bool oneSecond = j + 1 <= m && pair.second == at(p.second, j + 1);
      const bool twoSecond = j + 2 <= m && pair.second == Span(at(p.second, j + 1), at(p.second, j + 2));
      if (pair.hasFirst && !pair.hasSecond && pair.second == Scene{} && oneFirst) reach(i + 1, j, cost + p.skipcost);
      if (!pair.hasFirst && pair.hasSecond && pair.first == Scene{} && oneSecond) reach(i, j + 1, cost + p.skipcost);
      if (pair.hasFirst && pair.hasSecond) {
        const Exact d = Length(pair.first) - Length(pair.second);
        if (oneFirst && oneSecond) reach(i + 1, j + 1, cost + Square(d));
        if (twoFirst && oneSecond) reach(i + 2, j + 1, cost + p.mergecost + Square(d));
        if (oneFirst && twoSecond) reach(i + 1, j + 2, cost + p.mergecost + Square(d));
      }
    }
    states = std::move(next);
  }
  const auto whole = states.find({n, m});
  if (whole == states.end()) return std::nullopt;
  return whole->second;
}

// Every fill the table offers on this processor must give the same path and
// cost. The generic fill, a step object per candidate, is slow under the
// fuzzer's instrumentation, so it is checked on the smaller tables only, which
// leaves the fuzzer time for many more inputs.
constexpr FillKernel Kernels[] = {FillKernel::Generic, FillKernel::Sse2, FillKernel::Avx2,
                                   FillKernel::Avx512, FillKernel::Auto};
constexpr std::size_t MaxGenericCells = 33 * 33;

bool Runs(FillKernel kernel, const Problem& problem) {
  if (kernel == FillKernel::Generic) return problem.first.size() * problem.second.size() <= MaxGenericCells;
  return FastFillSupports(kernel);
}

// Where the strips take the table, the walk back by checkpoints must take
// the whole table's steps, in either width of strip, and give its cost; in
// blocks of one strip, so that the small tables here have several.
void CheckCheckpointedPath(const Problem& problem) {
  const AlignmentTable table(problem.first, problem.second, problem.skipcost, problem.mergecost);
  const PathStepList steps = table.BestSteps();
  const std::pair<WaveRowsFunction, std::int32_t> strips[] = {{FillWaveRowsPortable16, 16},
                                                              {FillWaveRowsPortable32, 32}};
  for (const auto& [fill, lanes] : strips) {
    const std::optional<CheckpointedPath> path =
        BestPathByCheckpoints(problem.first, problem.second, problem.skipcost, problem.mergecost, fill, lanes, 1);
    if (!path) continue;
    Check(path->cost == table.BestCost(), "the cost by checkpoints differs from the table's");
    Check(path->latestFirst.size() == steps.size(), "the path by checkpoints has another number of steps");
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const PathStep& step = steps[steps.size() - 1 - k];
      Check(path->latestFirst[k] == PathCell{step.move, step.column, step.row},
            "a step by checkpoints differs from the table's");
    }
  }
}

void CheckAlignment(const Problem& problem) {
  const auto [referencePath, referenceCost] = ReferenceAlignment(problem);
  for (const FillKernel kernel : Kernels) {
    if (!Runs(kernel, problem)) continue;
    const AlignmentTable table(problem.first, problem.second, problem.skipcost, problem.mergecost, kernel);
    const AlignedPairList path = table.BestPath();
    const Exact cost = table.BestCost();
    Check(path.size() <= problem.first.size() + problem.second.size() - 2, "the path has more pairs than scenes");
    const std::optional<Exact> recomputed = CostFromPairs(problem, path);
    Check(recomputed.has_value(), "the path does not use every scene of both lists once, in order");
    Check(*recomputed == cost, "the cost recomputed from the pairs differs from the table's");
    Check(cost == referenceCost, "the table's cost differs from the reference programme's");
    Check(path == referencePath, "the path differs from the reference programme's");
    Check(table.BestPath() == path, "a second BestPath differs from the first");
  }
  CheckCheckpointedPath(problem);
}

}  // namespace
}  // namespace cutweave::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cutweave::fuzz::FuzzInput input({data, size});
  cutweave::fuzz::CheckAlignment(cutweave::fuzz::Decode(input));
  return 0;
}
