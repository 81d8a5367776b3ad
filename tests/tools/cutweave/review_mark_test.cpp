// The review mark: rows costing more than one per frame of their longer side.
#include "tools/cutweave/review_mark.h"

#include <gtest/gtest.h>

#include <optional>

namespace cutweave {
namespace {

AlignmentRow Row(RowKind kind, AlignedPair pair, std::int64_t cost) { return {kind, pair, cost, std::nullopt, {}, {}}; }

TEST(NeedsReview, MarksRowsCostingMoreThanOnePerFrame) {
  EXPECT_FALSE(NeedsReview(Row(RowKind::Match, {true, true, {0, 100}, {0, 110}}, 100)));  // d = 10, length 110
  EXPECT_TRUE(NeedsReview(Row(RowKind::Match, {true, true, {0, 100}, {0, 111}}, 121)));   // d = 11
  EXPECT_TRUE(NeedsReview(Row(RowKind::FirstOnly, {true, false, {0, 10}, {}}, 20)));
  EXPECT_FALSE(NeedsReview(Row(RowKind::SecondOnly, {false, true, {}, {0, 500}}, 20)));
  EXPECT_FALSE(NeedsReview(Row(RowKind::FirstOnly, {true, false, {0, 0}, {}}, -1)));
  EXPECT_TRUE(NeedsReview(Row(RowKind::FirstOnly, {true, false, {10, 0}, {}}, 20)));
}

}  // namespace
}  // namespace cutweave
