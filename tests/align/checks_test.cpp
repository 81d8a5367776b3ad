// Tests of the alignment's own checked accessors and their error texts.
#include "align/checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/exception_message.h"

namespace cutweave {
namespace {

using cutweave::testing::MessageOf;

// Each text is pinned twice, as thrown and as the constant, so a change to either one alone fails
// here.
TEST(ChecksTest, EachErrorHasItsTypeAndItsFixedText) {
  EXPECT_EQ(MessageOf<std::out_of_range>(ThrowInvalidSubscript), "invalid vector<T> subscript");
  EXPECT_EQ(MessageOf<std::length_error>(ThrowVectorTooLong), "vector<T> too long");
  EXPECT_EQ(MessageOf<std::length_error>(ThrowListTooLong), "list<T> too long");
  // The constants are compared with STREQ because a plain EQ on two C strings would compare their
  // addresses, not their characters.
  EXPECT_STREQ(InvalidSubscriptMessage, "invalid vector<T> subscript");
  EXPECT_STREQ(VectorTooLongMessage, "vector<T> too long");
  EXPECT_STREQ(ListTooLongMessage, "list<T> too long");
}

TEST(ChecksTest, CheckedIndexAcceptsExactlyTheElementsOfTheContainer) {
  EXPECT_EQ(CheckedIndex(0, 3), 0u);
  EXPECT_EQ(CheckedIndex(2, 3), 2u);
  // Index 3 is the first one past a container of 3, and -1 must be refused as it stands, not
  // turned into a huge unsigned index.
  for (const std::int64_t index : {std::int64_t{-1}, std::int64_t{3}, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { CheckedIndex(index, 3); }), InvalidSubscriptMessage) << index;
  }
  // An empty container has no valid index, so even 0 throws.
  EXPECT_EQ(MessageOf<std::out_of_range>([] { CheckedIndex(0, 0); }), InvalidSubscriptMessage);
  const std::vector<int> elements{4, 5};
  EXPECT_EQ(CheckedElement(elements, 1), 5);
  EXPECT_EQ(MessageOf<std::out_of_range>([&] { CheckedElement(elements, 2); }), InvalidSubscriptMessage);
}

// The limit itself is still allowed: limit - 1 plus 1 passes, limit plus 1 throws.
TEST(ChecksTest, APairListGrowsToTheLargestPathAndNoFurther) {
  const auto limit = static_cast<std::size_t>(MaxPairs);
  EXPECT_NO_THROW(CheckPairListGrowth(0, limit));
  EXPECT_NO_THROW(CheckPairListGrowth(limit - 1, 1));
  EXPECT_NO_THROW(CheckPairListGrowth(limit, 0));
  // SIZE_MAX + 2 wraps around to 1, so a check that merely compared the sum with the limit would
  // let that pair through. A size already past the limit is refused even when nothing is added to
  // it.
  for (const auto& growth : std::vector<std::pair<std::size_t, std::size_t>>{
           {limit, 1}, {0, limit + 1}, {1, limit}, {limit + 1, 0}, {SIZE_MAX, 2}, {2, SIZE_MAX}}) {
    EXPECT_EQ(MessageOf<std::length_error>([&] { CheckPairListGrowth(growth.first, growth.second); }),
              ListTooLongMessage)
        << growth.first << " + " << growth.second;
  }
}

}  // namespace
}  // namespace cutweave
