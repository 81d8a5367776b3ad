// The public alignment's rows: their kinds, their pairs and their scenes, as a best path gives them.
#include "cutweave/alignment.h"

#include <stdexcept>
#include <string>

#include "align/path_rows.h"

namespace cutweave {
namespace {

// The scene `index` of a list, tested.
const Scene& SceneAt(std::span<const Scene> scenes, std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= scenes.size())
    throw std::out_of_range("Scene index " + std::to_string(index) + " lies outside a list of " +
                            std::to_string(scenes.size()) + " scenes.");
  return scenes[static_cast<std::size_t>(index)];
}

// One side of a row in `scenes`: from its first scene's start to its last scene's end.
Scene SideIn(SceneIndices indices, std::span<const Scene> scenes) {
  if (indices.count <= 0) return Scene{};
  const std::int64_t last = std::int64_t{indices.start} + indices.count - 1;
  return Scene{SceneAt(scenes, indices.start).start, SceneAt(scenes, last).end};
}

}  // namespace

std::string_view RowKindName(RowKind kind) {
  switch (kind) {
    case RowKind::Match:
      return "match";
    case RowKind::MergeFirst:
      return "merge-first";
    case RowKind::MergeSecond:
      return "merge-second";
    case RowKind::FirstOnly:
      return "first-only";
    case RowKind::SecondOnly:
      return "second-only";
  }
  return "unknown";
}

RowKind RowKindOf(Move move) noexcept {
  switch (move) {
    case Move::SkipFirst:
      return RowKind::FirstOnly;
    case Move::SkipSecond:
      return RowKind::SecondOnly;
    case Move::MergeFirst:
      return RowKind::MergeFirst;
    case Move::MergeSecond:
      return RowKind::MergeSecond;
    default:
      return RowKind::Match;
  }
}

AlignmentRow RowOf(const PathStep& step) {
  // The step takes the scenes between its predecessor cell and its own; cell
  // k stands for k scenes used, so scene k - 1 is the latest one taken.
  const MoveRule* rule = RuleOf(step.move);
  const std::int32_t columns = rule != nullptr ? rule->columns : 0;
  const std::int32_t rows = rule != nullptr ? rule->rows : 0;
  AlignmentRow row{.kind = RowKindOf(step.move),
                   .pair = step.pair,
                   .cost = step.cost,
                   .d = std::nullopt,
                   .firstScenes = {step.column - columns, columns},
                   .secondScenes = {step.row - rows, rows}};
  if (step.pair.hasFirst && step.pair.hasSecond) {
    row.d = LengthDifference(SceneLength(step.pair.first), SceneLength(step.pair.second));
  }
  return row;
}

Alignment AlignmentOf(std::span<const PathStep> steps, Cost totalCost, AlignmentCosts costs) {
  Alignment alignment{.rows = {}, .totalCost = totalCost, .costs = costs};
  alignment.rows.reserve(steps.size());
  for (const PathStep& step : steps) alignment.rows.push_back(RowOf(step));
  return alignment;
}

SceneList WithPlaceholder(std::span<const Scene> scenes) {
  SceneList list;
  list.reserve(scenes.size() + 1);
  list.push_back(Scene{0, 0});
  list.insert(list.end(), scenes.begin(), scenes.end());
  return list;
}

AlignedPair PairIn(const AlignmentRow& row, std::span<const Scene> first, std::span<const Scene> second) {
  return AlignedPair{row.firstScenes.count > 0, row.secondScenes.count > 0, SideIn(row.firstScenes, first),
                     SideIn(row.secondScenes, second)};
}

std::vector<AlignedPair> Pairs(std::span<const AlignmentRow> rows) {
  std::vector<AlignedPair> pairs;
  pairs.reserve(rows.size());
  for (const AlignmentRow& row : rows) pairs.push_back(row.pair);
  return pairs;
}

}  // namespace cutweave
