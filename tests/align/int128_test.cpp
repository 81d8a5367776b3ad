// The portable 128-bit integer against the compiler's own, on edge operands and random ones of every length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "align/int128.h"

namespace cutweave {
namespace {

#if defined(__SIZEOF_INT128__)

__extension__ using Native = __int128;
__extension__ using NativeUnsigned = unsigned __int128;

Int128 Portable(Native value) {
  const auto bits = static_cast<NativeUnsigned>(value);
  return Int128::FromHalves(static_cast<std::uint64_t>(bits >> 64), static_cast<std::uint64_t>(bits));
}

Native NativeOf(Int128 value) {
  return static_cast<Native>(static_cast<NativeUnsigned>(value.High()) << 64 | value.Low());
}

std::string Text(Native value) {
  const auto bits = static_cast<NativeUnsigned>(value);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "0x%016llx%016llx", static_cast<unsigned long long>(bits >> 64),
                static_cast<unsigned long long>(bits));
  return buffer;
}

// Wrapping arithmetic in the native type, done unsigned so that it is defined.
Native WrappingAdd(Native a, Native b) {
  return static_cast<Native>(static_cast<NativeUnsigned>(a) + static_cast<NativeUnsigned>(b));
}
Native WrappingSubtract(Native a, Native b) {
  return static_cast<Native>(static_cast<NativeUnsigned>(a) - static_cast<NativeUnsigned>(b));
}
Native WrappingMultiply(Native a, Native b) {
  return static_cast<Native>(static_cast<NativeUnsigned>(a) * static_cast<NativeUnsigned>(b));
}

constexpr Native NativeMax = static_cast<Native>(~NativeUnsigned{0} >> 1);
constexpr Native NativeMin = -NativeMax - 1;
constexpr Native TwoTo64 = static_cast<Native>(NativeUnsigned{1} << 64);

std::vector<Native> EdgeOperands() {
  std::vector<Native> values = {0, 1, 2, 3, 7, 10, 1000000007, 0xFFFFFFFF, TwoTo64 - 1, TwoTo64, TwoTo64 + 1,
                                std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::uint64_t>::max(),
                                static_cast<Native>(NativeUnsigned{1} << 96), static_cast<Native>(NativeUnsigned{1} << 127 >> 1),
                                NativeMax, NativeMax - 1, Native{3} * 1000000007 * 1000000007 * 1000000007};
  const std::size_t positives = values.size();
  for (std::size_t i = 0; i < positives; ++i) values.push_back(-values[i]);
  values.push_back(NativeMin);
  values.push_back(std::numeric_limits<std::int64_t>::min());
  return values;
}

// Random operands of every bit length, both signs.
std::vector<Native> RandomOperands() {
  std::mt19937_64 random(1280);
  std::vector<Native> values;
  for (int i = 0; i < 4000; ++i) {
    const auto bits = static_cast<NativeUnsigned>(random()) << 64 | random();
    const int length = static_cast<int>(random() % 128);
    auto value = static_cast<Native>(length == 0 ? 0 : bits >> (128 - length));
    if (random() % 2 == 0) value = -value;
    values.push_back(value);
  }
  return values;
}

void ExpectSameResults(Native a, Native b) {
  SCOPED_TRACE(Text(a) + " and " + Text(b));
  const Int128 x = Portable(a);
  const Int128 y = Portable(b);
  ASSERT_EQ(NativeOf(x), a);
  EXPECT_EQ(NativeOf(x + y), WrappingAdd(a, b));
  EXPECT_EQ(NativeOf(x - y), WrappingSubtract(a, b));
  EXPECT_EQ(NativeOf(x * y), WrappingMultiply(a, b));
  EXPECT_EQ(x < y, a < b);
  EXPECT_EQ(x == y, a == b);
  EXPECT_EQ(x > y, a > b);
  if (b != 0 && !(a == NativeMin && b == -1)) {
    EXPECT_EQ(NativeOf(x / y), a / b);
    EXPECT_EQ(NativeOf(x % y), a % b);
  }
}

TEST(Int128Test, EdgeOperandsGiveTheNativeResults) {
  const std::vector<Native> values = EdgeOperands();
  for (Native a : values) {
    for (Native b : values) ExpectSameResults(a, b);
  }
}

TEST(Int128Test, RandomOperandsOfEveryLengthGiveTheNativeResults) {
  const std::vector<Native> values = RandomOperands();
  for (std::size_t i = 0; i + 1 < values.size(); ++i) ExpectSameResults(values[i], values[i + 1]);
  // Products of two 64-bit values, the form exact time arithmetic takes,
  // divided back by each factor.
  std::mt19937_64 random(64);
  for (int i = 0; i < 4000; ++i) {
    const auto a = static_cast<std::int64_t>(random());
    const std::int64_t b = static_cast<std::int64_t>(random()) >> (random() % 63);
    const Int128 product = Int128(a) * b;
    ASSERT_EQ(NativeOf(product), Native{a} * b);
    if (b != 0) {
      ASSERT_EQ(NativeOf(product / b), Native{a});
    }
    if (a != 0) {
      ASSERT_EQ(NativeOf(product % a), 0);
    }
  }
}

TEST(Int128Test, ConversionsWidenBySignAndNarrowToTheLowBits) {
  EXPECT_EQ(NativeOf(Int128(-1)), -1);
  EXPECT_EQ(NativeOf(Int128(std::numeric_limits<std::int64_t>::min())), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(NativeOf(Int128(std::numeric_limits<std::uint64_t>::max())), Native{std::numeric_limits<std::uint64_t>::max()});
  EXPECT_EQ(NativeOf(Int128(std::numeric_limits<std::int32_t>::min())), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(static_cast<std::int64_t>(Portable(TwoTo64 - 5)), -5);
  EXPECT_EQ(static_cast<std::int32_t>(Portable(-TwoTo64 - 7)), -7);
  EXPECT_EQ(NativeOf(Int128::Max()), NativeMax);
  EXPECT_EQ(NativeOf(Int128::Min()), NativeMin);
  Int128 counter = Portable(TwoTo64 - 1);
  EXPECT_EQ(NativeOf(++counter), TwoTo64);
  EXPECT_EQ(NativeOf(--counter), TwoTo64 - 1);
}

#else

TEST(Int128Test, NeedsANativeIntegerToCompareWith) { GTEST_SKIP() << "this compiler has no 128-bit integer"; }

#endif

}  // namespace
}  // namespace cutweave
