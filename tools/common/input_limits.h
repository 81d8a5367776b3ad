// How much a tool reads of one input: the largest encoder logs and scene lists of long films stay well below it,
// while an endless stream such as /dev/zero fails at once rather than filling the memory or the disk.
#pragma once

#include <cstddef>

namespace cutweave {

inline constexpr std::size_t MaxInputBytes = std::size_t{256} << 20;

}  // namespace cutweave
