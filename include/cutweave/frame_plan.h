// The comparison frame plan: which source frame each output frame shows.
#pragma once

#include <cstdint>
#include <span>

#include "cutweave/scene.h"

namespace cutweave {

// Output frames given to each aligned pair: the first side's samples, then the second's.
inline constexpr std::int32_t FramesPerPair = 8;

// Sample frames shown of each side of a pair.
inline constexpr std::int32_t SamplesPerSide = 4;

// Where an output frame comes from.
enum class FrameSource { FirstClip, SecondClip, Blank };

// One mapped output frame; `frame` is a frame of the clip `source` names and
// means nothing when `source` is Blank.
struct ComparisonFrame {
  FrameSource source = FrameSource::Blank;
  std::int32_t frame = 0;

  friend bool operator==(const ComparisonFrame&, const ComparisonFrame&) = default;
};

// FramesPerPair times the number of pairs, saturated at the largest 32-bit value.
std::int32_t ComparisonFrameCount(std::span<const AlignedPair> pairs);

// Maps output frame n: within pair n / 8, positions 0..3 sample the first side
// and 4..7 the second, sample e of scene {s, t} being s + ((t - s - 1) * e) / 3
// truncated toward zero; an absent side gives Blank. A frame number outside
// [0, ComparisonFrameCount(pairs)) also gives Blank, so that a host asking past
// the end gets a harmless frame. A sample beyond the 32-bit range is clamped to
// it. Pure and constant-time; safe to call from any thread.
ComparisonFrame MapComparisonFrame(std::span<const AlignedPair> pairs, std::int32_t n);

}  // namespace cutweave
