// Scene lists in units of time, and the walk that restates a table's best path by scene index.
#include "align/duration_alignment.h"

#include <stdexcept>
#include <vector>

#include "align/checks.h"
#include "align/cost.h"
#include "align/move.h"

namespace cutweave {

SceneList InTimeUnits(const SceneList& list, const FrameTiming& timing, const ExactSeconds& unit,
                      const std::string& source) {
  const auto units = [&](std::int32_t bound) { return InUnits(timing.Start(bound, source), unit, source); };
  SceneList scaled;
  scaled.reserve(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    scaled.push_back(k == 0 ? Scene{} : Scene{units(list[k].start), units(list[k].end)});
  }
  return scaled;
}

ListsInUnits InFirstClipFrames(const SceneList& first, const FrameTiming& firstTiming, const std::string& firstSource,
                               const SceneList& second, const FrameTiming& secondTiming,
                               const std::string& secondSource) {
  const ExactSeconds unit = firstTiming.NominalFrameDuration();
  return {InTimeUnits(first, firstTiming, unit, firstSource), InTimeUnits(second, secondTiming, unit, secondSource)};
}

AlignedPairList PathInOwnFrames(const AlignmentTable& table, const SceneList& first, const SceneList& second) {
  if (static_cast<std::int64_t>(first.size()) != table.Cols() || static_cast<std::int64_t>(second.size()) != table.Rows())
    throw std::logic_error("The lists to restate a path in differ in size from the table's.");
  // The cells along the path, from its end back to (0, 0), with their moves.
  struct Step {
    Move move;
    std::int32_t c;
    std::int32_t r;
  };
  std::vector<Step> steps;
  std::int32_t c = table.Cols() - 1;
  std::int32_t r = table.Rows() - 1;
  for (;;) {
    const Move move = table.Moves().Get(c, r);
    if (move == Move::Start || move == Move::Empty) break;
    steps.push_back({move, c, r});
    const CellOffset back = PredecessorOffset(move);
    c -= back.columns;
    r -= back.rows;
  }
  CheckPairListGrowth(0, steps.size());
  const auto scene = [](const SceneList& list, std::int32_t k) { return list[CheckedIndex(k, list.size())]; };
  const auto span = [&](const SceneList& list, std::int32_t k) {
    return Scene{scene(list, k - 1).start, scene(list, k).end};
  };
  AlignedPairList path;
  path.reserve(steps.size());
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    switch (step->move) {
      case Move::Match: path.push_back({true, true, scene(first, step->c), scene(second, step->r)}); break;
      case Move::SkipFirst: path.push_back({true, false, scene(first, step->c), Scene{}}); break;
      case Move::SkipSecond: path.push_back({false, true, Scene{}, scene(second, step->r)}); break;
      case Move::MergeFirst: path.push_back({true, true, span(first, step->c), scene(second, step->r)}); break;
      case Move::MergeSecond: path.push_back({true, true, scene(first, step->c), span(second, step->r)}); break;
      default: break;
    }
  }
  return path;
}

void RestateCostsInUnits(Alignment& alignment, const ListsInUnits& inUnits) {
  // A side's length in units: its one scene, or the span of its two, placeholder skipped.
  const auto length = [](const SceneList& list, const SceneIndices& side) {
    const Scene& last = list[CheckedIndex(std::int64_t{side.start} + side.count, list.size())];
    const Scene& first = list[CheckedIndex(std::int64_t{side.start} + 1, list.size())];
    return SpanLength(first, last);
  };
  Cost total = 0;
  for (AlignmentRow& row : alignment.rows) {
    if (row.firstScenes.count > 0 && row.secondScenes.count > 0) {
      const Cost firstLength = length(inUnits.first, row.firstScenes);
      const Cost secondLength = length(inUnits.second, row.secondScenes);
      row.d = LengthDifference(firstLength, secondLength);
      row.cost = row.kind == RowKind::Match ? MatchCost(firstLength, secondLength)
                 : row.kind == RowKind::MergeFirst
                     ? MergeCost(alignment.costs.mergecost, firstLength, secondLength)
                     : MergeCost(alignment.costs.mergecost, secondLength, firstLength);
    }
    total = SaturatingAdd(total, row.cost);
  }
  alignment.totalCost = total;
}

}  // namespace cutweave
