// The table of moves (match, skips, merges): how far back each reaches, what it adds, the pair it makes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "align/checks.h"
#include "align/cost.h"
#include "align/move.h"
#include "align/scene.h"
#include "cutweave/alignment.h"

namespace cutweave {

// The two lists a table aligns, each with its placeholder at element 0, so
// that cell (c, r) names first scene c and second scene r. Every scene a
// move reads is tested: a bad index throws std::out_of_range.
struct TableLists {
  const SceneList& first;
  const SceneList& second;
};

// One move of the alignment. Its step into cell (c, r) comes from cell
// (c - columns, r - rows), so it applies where c >= columns and r >= rows,
// and takes the scenes in between; `addition` is what it adds to that
// cell's cost and `pair` the pair it adds to the path.
struct MoveRule {
  Move move;
  std::int32_t columns;
  std::int32_t rows;
  Cost (*addition)(const TableLists& lists, AlignmentCosts costs, std::int32_t c, std::int32_t r);
  AlignedPair (*pair)(const TableLists& lists, std::int32_t c, std::int32_t r);
};

namespace move_rules {

// First c - 1 and c (or second r - 1 and r) as one span, from the start of
// the one to the end of the other: a gap between them counts towards its length.
inline Scene MergedSpan(const SceneList& scenes, std::int32_t k) {
  return Scene{CheckedElement(scenes, std::int64_t{k} - 1).start, CheckedElement(scenes, k).end};
}

inline Cost MatchAddition(const TableLists& lists, AlignmentCosts, std::int32_t c, std::int32_t r) {
  return MatchCost(SceneLength(CheckedElement(lists.first, c)), SceneLength(CheckedElement(lists.second, r)));
}

inline Cost SkipAddition(const TableLists&, AlignmentCosts costs, std::int32_t, std::int32_t) {
  return SkipCost(costs.skipcost);
}

inline Cost MergeFirstAddition(const TableLists& lists, AlignmentCosts costs, std::int32_t c, std::int32_t r) {
  return MergeCost(costs.mergecost, SceneLength(MergedSpan(lists.first, c)),
                   SceneLength(CheckedElement(lists.second, r)));
}

inline Cost MergeSecondAddition(const TableLists& lists, AlignmentCosts costs, std::int32_t c, std::int32_t r) {
  return MergeCost(costs.mergecost, SceneLength(MergedSpan(lists.second, r)),
                   SceneLength(CheckedElement(lists.first, c)));
}

inline AlignedPair MatchPair(const TableLists& lists, std::int32_t c, std::int32_t r) {
  return {true, true, CheckedElement(lists.first, c), CheckedElement(lists.second, r)};
}

inline AlignedPair SkipFirstPair(const TableLists& lists, std::int32_t c, std::int32_t) {
  return {true, false, CheckedElement(lists.first, c), Scene{}};
}

inline AlignedPair SkipSecondPair(const TableLists& lists, std::int32_t, std::int32_t r) {
  return {false, true, Scene{}, CheckedElement(lists.second, r)};
}

inline AlignedPair MergeFirstPair(const TableLists& lists, std::int32_t c, std::int32_t r) {
  return {true, true, MergedSpan(lists.first, c), CheckedElement(lists.second, r)};
}

inline AlignedPair MergeSecondPair(const TableLists& lists, std::int32_t c, std::int32_t r) {
  return {true, true, CheckedElement(lists.first, c), MergedSpan(lists.second, r)};
}

}  // namespace move_rules

// Every move, in the order a cell's candidates are offered: the first that
// applies enters, a later one replaces it only when strictly cheaper, so a
// move's place here (its code less one) is its tie rank.
inline constexpr std::array<MoveRule, 5> MoveRules = {{
    {Move::Match, 1, 1, move_rules::MatchAddition, move_rules::MatchPair},
    {Move::SkipFirst, 1, 0, move_rules::SkipAddition, move_rules::SkipFirstPair},
    {Move::SkipSecond, 0, 1, move_rules::SkipAddition, move_rules::SkipSecondPair},
    {Move::MergeFirst, 2, 1, move_rules::MergeFirstAddition, move_rules::MergeFirstPair},
    {Move::MergeSecond, 1, 2, move_rules::MergeSecondAddition, move_rules::MergeSecondPair},
}};

constexpr bool RulesFollowTheirCodes() noexcept {
  for (std::size_t k = 0; k < MoveRules.size(); ++k) {
    if (static_cast<std::size_t>(MoveRules[k].move) != k + 1) return false;
  }
  return true;
}
static_assert(RulesFollowTheirCodes(), "the table of moves is indexed by move code");

// The rule of a move code; nullptr for Empty and Start, which are no move.
constexpr const MoveRule* RuleOf(Move move) noexcept {
  const auto code = static_cast<std::size_t>(move);
  return code >= 1 && code <= MoveRules.size() ? &MoveRules[code - 1] : nullptr;
}

// One step of a path: the move that fills cell (column, row), column and row
// counting the scenes of each list used so far (so the placeholder is cell
// 0), with the pair it adds and what it adds to its predecessor's cost.
struct PathStep {
  Move move = Move::Match;
  std::int32_t column = 0;
  std::int32_t row = 0;
  AlignedPair pair;
  Cost cost = 0;

  friend bool operator==(const PathStep&, const PathStep&) = default;
};

using PathStepList = std::vector<PathStep>;

// The step of `move` into cell (c, r), rebuilt from the lists; Empty and
// Start give an empty pair that adds nothing.
inline PathStep MakePathStep(const TableLists& lists, AlignmentCosts costs, Move move, std::int32_t c,
                             std::int32_t r) {
  const MoveRule* rule = RuleOf(move);
  if (rule == nullptr) return PathStep{move, c, r, AlignedPair{}, 0};
  return PathStep{move, c, r, rule->pair(lists, c, r), rule->addition(lists, costs, c, r)};
}

}  // namespace cutweave
