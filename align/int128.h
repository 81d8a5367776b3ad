// A signed 128-bit integer built from two 64-bit halves, for compilers that have none of their own.
//
// Exact time arithmetic multiplies 64-bit terms and divides the products; the
// 32-bit x86 compilers and MSVC have no 128-bit integer type, so this one
// stands in there with the same results: two's complement, products and sums
// wrapping modulo 2^128 as the callers' bounds never let them, and division
// truncating towards zero with the remainder taking the dividend's sign, as
// the built-in integers divide.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace cutweave {

class Int128 {
 public:
  constexpr Int128() noexcept = default;
  // Implicit, as a built-in integer widens.
  template <std::integral T>
  constexpr Int128(T value) noexcept  // NOLINT(google-explicit-constructor)
      : low_(static_cast<std::uint64_t>(value)) {
    if constexpr (std::is_signed_v<T>) high_ = value < 0 ? ~std::uint64_t{0} : 0;
  }

  // The low bits, as a built-in integer narrows.
  template <std::integral T>
  explicit constexpr operator T() const noexcept {
    return static_cast<T>(low_);
  }

  // The value whose two's complement bits are `high` above `low`.
  static constexpr Int128 FromHalves(std::uint64_t high, std::uint64_t low) noexcept {
    Int128 value;
    value.high_ = high;
    value.low_ = low;
    return value;
  }
  constexpr std::uint64_t High() const noexcept { return high_; }
  constexpr std::uint64_t Low() const noexcept { return low_; }

  static constexpr Int128 Max() noexcept { return FromHalves(~std::uint64_t{0} >> 1, ~std::uint64_t{0}); }
  static constexpr Int128 Min() noexcept { return FromHalves(std::uint64_t{1} << 63, 0); }

  friend constexpr Int128 operator+(Int128 a, Int128 b) noexcept {
    const std::uint64_t low = a.low_ + b.low_;
    return FromHalves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr Int128 operator-(Int128 a) noexcept { return FromHalves(~a.high_, ~a.low_) + 1; }
  friend constexpr Int128 operator-(Int128 a, Int128 b) noexcept { return a + -b; }
  friend constexpr Int128 operator*(Int128 a, Int128 b) noexcept {
    Int128 product = MultiplyHalves(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  friend Int128 operator/(Int128 a, Int128 b) noexcept;
  friend Int128 operator%(Int128 a, Int128 b) noexcept;

  Int128& operator+=(Int128 b) noexcept { return *this = *this + b; }
  Int128& operator-=(Int128 b) noexcept { return *this = *this - b; }
  Int128& operator*=(Int128 b) noexcept { return *this = *this * b; }
  Int128& operator/=(Int128 b) noexcept { return *this = *this / b; }
  Int128& operator%=(Int128 b) noexcept { return *this = *this % b; }
  Int128& operator++() noexcept { return *this += 1; }
  Int128& operator--() noexcept { return *this -= 1; }

  friend constexpr bool operator==(Int128 a, Int128 b) noexcept = default;
  // The sign bit flipped orders the high halves as signed numbers.
  friend constexpr std::strong_ordering operator<=>(Int128 a, Int128 b) noexcept {
    constexpr std::uint64_t Sign = std::uint64_t{1} << 63;
    if (a.high_ != b.high_) return (a.high_ ^ Sign) <=> (b.high_ ^ Sign);
    return a.low_ <=> b.low_;
  }

 private:
  struct Division;

  // The whole product of two 64-bit halves, from four 32-bit products.
  static constexpr Int128 MultiplyHalves(std::uint64_t a, std::uint64_t b) noexcept {
    constexpr std::uint64_t Mask = 0xFFFFFFFFu;
    const std::uint64_t lowLow = (a & Mask) * (b & Mask);
    const std::uint64_t highLow = (a >> 32) * (b & Mask);
    const std::uint64_t lowHigh = (a & Mask) * (b >> 32);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (highLow & Mask) + (lowHigh & Mask);
    return FromHalves(highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & Mask));
  }

  // Both results of a / b; b must not be 0, nor a / b overflow.
  static Division Divide(Int128 a, Int128 b) noexcept;

  std::uint64_t low_ = 0;
  std::uint64_t high_ = 0;
};

struct Int128::Division {
  Int128 quotient;
  Int128 remainder;
};

inline Int128 operator/(Int128 a, Int128 b) noexcept { return Int128::Divide(a, b).quotient; }
inline Int128 operator%(Int128 a, Int128 b) noexcept { return Int128::Divide(a, b).remainder; }

// The widest exact integer the compiler offers: its own 128-bit type where
// it has one, else Int128 (also where CUTWEAVE_PORTABLE_INT128 asks for it,
// so that its results can be held against the native type's).
#if defined(__SIZEOF_INT128__) && !defined(CUTWEAVE_PORTABLE_INT128)
__extension__ using WideInteger = __int128;
__extension__ using WideUnsigned = unsigned __int128;
inline constexpr WideInteger WideIntegerMax = static_cast<WideInteger>(~WideUnsigned{0} >> 1);
#else
using WideInteger = Int128;
inline constexpr WideInteger WideIntegerMax = Int128::Max();
#endif

}  // namespace cutweave
