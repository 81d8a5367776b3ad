// Division of the portable 128-bit integer: long division by shift and subtract over the operands' bit lengths.
#include "align/int128.h"

#include <bit>

namespace cutweave {
namespace {

// An unsigned 128-bit value, for the magnitudes division works on.
struct Magnitude {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  friend bool operator>=(const Magnitude& a, const Magnitude& b) {
    return a.high != b.high ? a.high > b.high : a.low >= b.low;
  }
  int BitLength() const { return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low); }
  Magnitude ShiftedLeft(int bits) const {
    if (bits == 0) return *this;
    if (bits >= 64) return {low << (bits - 64), 0};
    return {high << bits | low >> (64 - bits), low << bits};
  }
  Magnitude ShiftedRightOnce() const { return {high >> 1, low >> 1 | high << 63}; }
  void Subtract(const Magnitude& b) {
    high -= b.high + (low < b.low ? 1 : 0);
    low -= b.low;
  }
};

}  // namespace

// The magnitudes' quotient takes one step per bit the dividend is longer
// than the divisor: few for the Euclidean steps of a greatest common
// divisor, whose quotients are mostly small.
Int128::Division Int128::Divide(Int128 a, Int128 b) noexcept {
  const bool negativeA = a < 0;
  const bool negativeB = b < 0;
  const Int128 absoluteA = negativeA ? -a : a;
  const Int128 absoluteB = negativeB ? -b : b;
  Magnitude remainder{absoluteA.high_, absoluteA.low_};
  const Magnitude divisor{absoluteB.high_, absoluteB.low_};
  Magnitude quotient;
  if (remainder.high == 0 && divisor.high == 0) {
    quotient.low = remainder.low / divisor.low;
    remainder.low %= divisor.low;
  } else if (remainder >= divisor) {
    const int shift = remainder.BitLength() - divisor.BitLength();
    Magnitude step = divisor.ShiftedLeft(shift);
    for (int bit = shift; bit >= 0; --bit) {
      if (remainder >= step) {
        remainder.Subtract(step);
        if (bit >= 64) {
          quotient.high |= std::uint64_t{1} << (bit - 64);
        } else {
          quotient.low |= std::uint64_t{1} << bit;
        }
      }
      step = step.ShiftedRightOnce();
    }
  }
  Division result{FromHalves(quotient.high, quotient.low), FromHalves(remainder.high, remainder.low)};
  if (negativeA != negativeB) result.quotient = -result.quotient;
  if (negativeA) result.remainder = -result.remainder;
  return result;
}

}  // namespace cutweave
