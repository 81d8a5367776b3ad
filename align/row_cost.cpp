// What one row of the public alignment costs, by the table's own arithmetic.
#include "align/cost.h"
#include "cutweave/alignment.h"

namespace cutweave {

std::int64_t RowCost(RowKind kind, std::int64_t firstLength, std::int64_t secondLength, AlignmentCosts costs) {
  switch (kind) {
    case RowKind::Match:
      return MatchCost(firstLength, secondLength);
    case RowKind::MergeFirst:
      return MergeCost(costs.mergecost, firstLength, secondLength);
    case RowKind::MergeSecond:
      return MergeCost(costs.mergecost, secondLength, firstLength);
    case RowKind::FirstOnly:
    case RowKind::SecondOnly:
      break;
  }
  return SkipCost(costs.skipcost);
}

}  // namespace cutweave
