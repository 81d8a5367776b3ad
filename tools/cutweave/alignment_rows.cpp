// Reads an aligned-pair path back into rows by walking both scene lists alongside it.
#include "tools/cutweave/alignment_rows.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

#include "align/cost.h"

namespace cutweave {
namespace {

// A place in the walk: the next unused scene of each list.
using Position = std::pair<std::size_t, std::size_t>;

// One reading of a row, linked to the reading of the rows before it.
struct Reading {
  RowKind kind = RowKind::Match;
  RowCost total = 0;
  std::ptrdiff_t previous = -1;
};

bool IsNextScene(const SceneList& list, std::size_t index, const Scene& scene) {
  return index < list.size() && list[index] == scene;
}

// Whether `scene` is the merged span of list elements index and index + 1.
bool IsNextSpan(const SceneList& list, std::size_t index, const Scene& scene) {
  return index + 1 < list.size() && list[index].start == scene.start && list[index + 1].end == scene.end;
}

// The readings of `pair` from `at`, in the alignment's order of preference
// (match, skips, merges), each with the position it leads to.
std::vector<std::pair<RowKind, Position>> ReadingsOf(const SceneList& first, const SceneList& second,
                                                     const AlignedPair& pair, Position at) {
  std::vector<std::pair<RowKind, Position>> readings;
  const auto [i, j] = at;
  if (pair.hasFirst && pair.hasSecond) {
    if (IsNextScene(first, i, pair.first) && IsNextScene(second, j, pair.second)) {
      readings.push_back({RowKind::Match, {i + 1, j + 1}});
    }
    if (IsNextSpan(first, i, pair.first) && IsNextScene(second, j, pair.second)) {
      readings.push_back({RowKind::MergeFirst, {i + 2, j + 1}});
    }
    if (IsNextScene(first, i, pair.first) && IsNextSpan(second, j, pair.second)) {
      readings.push_back({RowKind::MergeSecond, {i + 1, j + 2}});
    }
  } else if (pair.hasFirst) {
    if (IsNextScene(first, i, pair.first)) readings.push_back({RowKind::FirstOnly, {i + 1, j}});
  } else if (pair.hasSecond) {
    if (IsNextScene(second, j, pair.second)) readings.push_back({RowKind::SecondOnly, {i, j + 1}});
  }
  return readings;
}

// The same cost arithmetic as the alignment's, so that the rows add up to its total.
RowCost CostOf(RowKind kind, const AlignedPair& pair, std::int32_t skipcost, std::int32_t mergecost) {
  switch (kind) {
    case RowKind::FirstOnly:
    case RowKind::SecondOnly: return SkipCost(skipcost);
    case RowKind::Match: return MatchCost(SceneLength(pair.first), SceneLength(pair.second));
    // A merged side is one span already; its length counts any gap inside it.
    case RowKind::MergeFirst: return MergeCost(mergecost, SceneLength(pair.first), SceneLength(pair.second));
    case RowKind::MergeSecond: return MergeCost(mergecost, SceneLength(pair.second), SceneLength(pair.first));
  }
  return 0;
}

}  // namespace

std::string_view RowKindName(RowKind kind) {
  switch (kind) {
    case RowKind::Match: return "match";
    case RowKind::MergeFirst: return "merge-first";
    case RowKind::MergeSecond: return "merge-second";
    case RowKind::FirstOnly: return "first-only";
    case RowKind::SecondOnly: return "second-only";
  }
  return "unknown";
}

// Only lists with empty scenes make more than one reading fit, so the set of
// live positions normally holds a single entry and the walk is linear.
std::vector<AlignmentRow> ClassifyRows(const SceneList& first, const SceneList& second,
                                       std::span<const AlignedPair> path, std::int32_t skipcost,
                                       std::int32_t mergecost) {
  std::vector<Reading> readings;
  std::map<Position, std::ptrdiff_t> live{{{1, 1}, -1}};
  for (const AlignedPair& pair : path) {
    std::map<Position, std::ptrdiff_t> next;
    for (const auto& [at, previous] : live) {
      const RowCost before = previous < 0 ? 0 : readings[static_cast<std::size_t>(previous)].total;
      for (const auto& [kind, to] : ReadingsOf(first, second, pair, at)) {
        const RowCost total = SaturatingAdd(before, CostOf(kind, pair, skipcost, mergecost));
        auto found = next.find(to);
        if (found != next.end() && readings[static_cast<std::size_t>(found->second)].total <= total) continue;
        readings.push_back({kind, total, previous});
        next[to] = static_cast<std::ptrdiff_t>(readings.size()) - 1;
      }
    }
    if (next.empty()) throw std::invalid_argument("The aligned pairs do not follow the two scene lists.");
    live = std::move(next);
  }
  const auto end = live.find({first.size(), second.size()});
  if (end == live.end()) throw std::invalid_argument("The aligned pairs do not use every scene of both lists.");

  std::vector<AlignmentRow> rows(path.size());
  std::ptrdiff_t reading = end->second;
  for (std::size_t k = path.size(); k-- > 0;) {
    const Reading& chosen = readings[static_cast<std::size_t>(reading)];
    AlignmentRow& row = rows[k];
    row.kind = chosen.kind;
    row.pair = path[k];
    row.cost = CostOf(chosen.kind, path[k], skipcost, mergecost);
    if (path[k].hasFirst && path[k].hasSecond) row.d = LengthDifference(SceneLength(path[k].first), SceneLength(path[k].second));
    reading = chosen.previous;
  }
  return rows;
}

bool NeedsReview(const AlignmentRow& row) {
  RowCost length = 1;
  if (row.pair.hasFirst) length = std::max(length, SceneLength(row.pair.first));
  if (row.pair.hasSecond) length = std::max(length, SceneLength(row.pair.second));
  // length is below 2^33, so the product cannot overflow for this small factor.
  return row.cost > length * kReviewCostPerFrame;
}

RowCost TotalCost(std::span<const AlignmentRow> rows) {
  RowCost total = 0;
  for (const AlignmentRow& row : rows) total = SaturatingAdd(total, row.cost);
  return total;
}

std::optional<std::int64_t> Shift(const AlignedPair& pair) {
  if (!pair.hasFirst || !pair.hasSecond) return std::nullopt;
  return std::int64_t{pair.second.start} - std::int64_t{pair.first.start};
}

std::string InclusiveRange(const Scene& scene) {
  // The report prints a half-open scene by its first and last frame; end - 1
  // is taken in 64 bits so that the smallest 32-bit end prints exactly.
  return std::to_string(scene.start) + "..." + std::to_string(std::int64_t{scene.end} - 1);
}

}  // namespace cutweave
