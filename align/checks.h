// The alignment's size limits and the one place that raises each of its errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cutweave {

// The largest table accepted: 32,767 x 32,769 cells fit, one more does not.
inline constexpr std::int64_t MaxCells = 1'073'741'823;
// The largest aligned-pair list a path may grow to.
inline constexpr std::int64_t MaxPairs = 214'748'364;

// The messages of the standard exceptions the alignment raises.
inline constexpr char InvalidSubscriptMessage[] = "invalid vector<T> subscript";
inline constexpr char VectorTooLongMessage[] = "vector<T> too long";
inline constexpr char ListTooLongMessage[] = "list<T> too long";

// Throws std::out_of_range(InvalidSubscriptMessage).
[[noreturn]] void ThrowInvalidSubscript();
// Throws std::length_error(VectorTooLongMessage).
[[noreturn]] void ThrowVectorTooLong();
// Throws std::length_error(ListTooLongMessage).
[[noreturn]] void ThrowListTooLong();

// `index` as an element index of a container of `size` elements; throws
// std::out_of_range unless 0 <= index < size.
inline std::size_t CheckedIndex(std::int64_t index, std::size_t size) {
  // A negative index turns into one beyond any size, so one test serves both.
  if (static_cast<std::uint64_t>(index) >= size) ThrowInvalidSubscript();
  return static_cast<std::size_t>(index);
}

// Throws std::length_error(ListTooLongMessage) unless a pair list of `size`
// pairs may grow by `added` more.
inline void CheckPairListGrowth(std::size_t size, std::size_t added) {
  if (size > static_cast<std::size_t>(MaxPairs) || added > static_cast<std::size_t>(MaxPairs) - size) {
    ThrowListTooLong();
  }
}

// Element `index` of `elements`, tested as CheckedIndex does.
template <class T>
const T& CheckedElement(const std::vector<T>& elements, std::int64_t index) {
  return elements[CheckedIndex(index, elements.size())];
}

}  // namespace cutweave
