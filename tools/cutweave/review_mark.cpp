// The review mark: a row's own cost against the length of its longer side.
#include "tools/cutweave/review_mark.h"

#include <algorithm>

namespace cutweave {

bool NeedsReview(const AlignmentRow& row) {
  std::int64_t length = 1;
  if (row.pair.hasFirst) length = std::max(length, SceneLength(row.pair.first));
  if (row.pair.hasSecond) length = std::max(length, SceneLength(row.pair.second));
  // length is below 2^33, so the product cannot overflow for this small factor.
  return row.cost > length * ReviewCostPerFrame;
}

}  // namespace cutweave
