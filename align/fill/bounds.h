// The proofs, made before a fill, that 32-bit or 16-bit lanes reproduce the exact fill.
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

// The widest block of 16-bit lanes the proof below covers.
inline constexpr std::int32_t NarrowLaneBlock = 32;

// The tight clamp T, the smallest integer with T * T > max(0, 2 * skipcost,
// 3 * skipcost - mergecost): a match whose |d| reaches T costs more than
// two skips from the same predecessor, a merge more than three, so neither
// can win or tie, and clamping |d| to T changes nothing. None when some
// value of a 16-bit key fill (keys relative to a base cell next to each
// block of up to NarrowLaneBlock columns) could leave 16 bits; the caller
// also needs LaneDifferenceCap, for the cells and bases kept in 32 bits.
std::optional<std::int16_t> NarrowLaneDifferenceCap(std::span<const Scene> first, std::span<const Scene> second,
                                                    std::int32_t skipcost, std::int32_t mergecost);

}  // namespace cutweave
