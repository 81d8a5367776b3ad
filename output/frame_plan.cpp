// Maps output frame numbers of the comparison clip to source frames.
#include "cutweave/frame_plan.h"

#include <algorithm>
#include <limits>

namespace cutweave {
namespace {

constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();

// The product is taken in 64 bits: (t - s - 1) * 3 can exceed 32 bits for
// long or backward scenes. Only a scene ending at the smallest 32-bit value
// can put the last sample below the range, and that is clamped.
std::int32_t SampleFrame(const Scene& scene, std::int32_t sample) {
  const std::int64_t start = scene.start;
  const std::int64_t span = SceneLength(scene) - 1;
  const std::int64_t frame = start + (span * sample) / 3;
  return static_cast<std::int32_t>(std::clamp(frame, Int32Min, Int32Max));
}

}  // namespace

std::int32_t ComparisonFrameCount(std::span<const AlignedPair> pairs) {
  const auto maxPairs = static_cast<std::size_t>(Int32Max / FramesPerPair);
  if (pairs.size() > maxPairs) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(pairs.size()) * FramesPerPair;
}

ComparisonFrame MapComparisonFrame(std::span<const AlignedPair> pairs, std::int32_t n) {
  // The host should ask only inside the count; a blank frame keeps a request
  // outside it harmless instead of reading past the pairs.
  if (n < 0) return {};
  const auto pairIndex = static_cast<std::size_t>(n / FramesPerPair);
  if (pairIndex >= pairs.size()) return {};

  const AlignedPair& pair = pairs[pairIndex];
  const std::int32_t within = n % FramesPerPair;
  const bool secondSide = within >= SamplesPerSide;
  const std::int32_t sample = within % SamplesPerSide;

  if (!secondSide) {
    if (!pair.hasFirst) return {};
    return {FrameSource::FirstClip, SampleFrame(pair.first, sample)};
  }
  if (!pair.hasSecond) return {};
  return {FrameSource::SecondClip, SampleFrame(pair.second, sample)};
}

}  // namespace cutweave
