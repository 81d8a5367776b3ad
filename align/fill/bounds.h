// The proof, made before a fill, that 32-bit lanes reproduce the exact fill.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "align/scene.h"

namespace cutweave {

// The largest |d| for which a lane squares d exactly: larger differences are
// clamped to the cap, as their candidates lose anyway. None when some cost,
// length, square or sum of the fill could leave the 32-bit range.
std::optional<std::int32_t> LaneDifferenceCap(std::span<const Scene> first, std::span<const Scene> second,
                                              std::int32_t skipcost, std::int32_t mergecost);

}  // namespace cutweave
