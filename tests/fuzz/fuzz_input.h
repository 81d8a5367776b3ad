// Decodes a fuzzer's bytes into the numbers a target needs; past the end every read gives 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace cutweave::fuzz {

class FuzzInput {
 public:
  explicit FuzzInput(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  bool Empty() const { return rest_.empty(); }

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const std::uint8_t byte = rest_.front();
    rest_ = rest_.subspan(1);
    return byte;
  }

  // Four bytes, little-endian, as a signed 32-bit number.
  std::int32_t Int32() {
    std::uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8) bits |= std::uint32_t{Byte()} << shift;
    std::int32_t value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A number near `base` most of the time, so that scene lengths stay small
  // enough to match; sometimes any 32-bit value, sometimes an extreme one.
  // Sums wrap around 2^32 (well defined: taken in unsigned arithmetic).
  std::int32_t NumberNear(std::int32_t base) {
    const std::uint8_t tag = Byte();
    if (tag < 0xE0) return Wrap(static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(tag) - 0x40u);
    if (tag < 0xF0) return Int32();
    constexpr std::int32_t kExtremes[] = {
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::min() + 1, std::numeric_limits<std::int32_t>::max() - 1,
        0, -1, 1, 46340, -46341, 1 << 30, -(1 << 30), 65536, -65536, 1000000, 2, -2};
    return kExtremes[tag - 0xF0];
  }

  // The bytes not read yet.
  std::span<const std::uint8_t> Rest() const { return rest_; }

 private:
  static std::int32_t Wrap(std::uint32_t bits) {
    std::int32_t value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::span<const std::uint8_t> rest_;
};

}  // namespace cutweave::fuzz
