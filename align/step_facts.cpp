// Rebuilding a step from its move code: the one place that says what each move takes and adds.
#include "align/step_facts.h"

#include "align/moves.h"

namespace cutweave {

// Switches on the move code to recompute a step's cost and pair from the two lists, through the
// helpers the table's own moves use. Moves on the second list reuse the first-list helpers on the
// swapped lists, so their indices trade places too.
Cost StepAddition(const ListPair<false>& lists, std::int32_t skipcost, std::int32_t mergecost, Move move,
                  std::int32_t c, std::int32_t r) {
  switch (move) {
    case Move::Match:
      return MatchAddition(lists, c, r);
    case Move::SkipFirst:
    case Move::SkipSecond:
      return SkipCost(skipcost);
    case Move::MergeFirst:
      return MergeAddition(lists, c, r, mergecost);
    case Move::MergeSecond:
      // With second scenes {10, 20} and {20, 40} against a first scene {0, 25}, the lengths are 30
      // and 25, which adds mergecost + 25.
      return MergeAddition(lists.Swapped(), r, c, mergecost);
    default:
      return 0;
  }
}

AlignedPair StepPair(const ListPair<false>& lists, Move move, std::int32_t c, std::int32_t r) {
  switch (move) {
    case Move::Match:
      return MatchPair(lists, c, r);
    case Move::SkipFirst:
      return SkipPair(lists, c);
    case Move::SkipSecond:
      // The swapped lists still put the scene on the pair's second side.
      return SkipPair(lists.Swapped(), r);
    case Move::MergeFirst:
      return MergePair(lists, c, r);
    case Move::MergeSecond:
      return MergePair(lists.Swapped(), r, c);
    default:
      return AlignedPair{};
  }
}

PathStep MakePathStep(const ListPair<false>& lists, std::int32_t skipcost, std::int32_t mergecost, Move move,
                      std::int32_t c, std::int32_t r) {
  return PathStep{move, c, r, StepPair(lists, move, c, r), StepAddition(lists, skipcost, mergecost, move, c, r)};
}

}  // namespace cutweave
