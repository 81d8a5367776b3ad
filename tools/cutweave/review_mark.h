// Which aligned rows the HTML report marks for review.
#pragma once

#include <cstdint>

#include "cutweave/alignment.h"

namespace cutweave {

// Rows costing more than this per frame of their longer side are marked for
// review: a match is marked when |d| exceeds the square root of its length.
inline constexpr std::int64_t ReviewCostPerFrame = 1;

// Whether the row's cost is high relative to its length (see ReviewCostPerFrame).
bool NeedsReview(const AlignmentRow& row);

}  // namespace cutweave
