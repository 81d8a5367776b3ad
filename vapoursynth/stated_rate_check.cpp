// The stated rate checked against the durations of a few frames spread over the clip.
#include "vapoursynth/stated_rate_check.h"

#include <cstdint>
#include <numeric>
#include <string>

#include "vapoursynth/filter_arguments.h"
#include "vapoursynth/references.h"

namespace cutweave::vapoursynth {
namespace {

// A frame's duration as its properties give it, in seconds.
struct StatedDuration {
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;
};

// Both positive: callers compare only such fractions.
StatedDuration LowestTerms(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t divisor = std::gcd(numerator, denominator);
  return {numerator / divisor, denominator / divisor};
}

// Frame k of the RateCheckSamples, from 0 to the last frame; exact in 64 bits.
int SampleFrame(int k, int frames) {
  return static_cast<int>(std::int64_t{k} * (frames - 1) / (RateCheckSamples - 1));
}

std::string Fraction(std::int64_t numerator, std::int64_t denominator) {
  return std::to_string(numerator) + "/" + std::to_string(denominator);
}

[[noreturn]] void ThrowRateDisagrees(const VSVideoInfo& info, int frame, std::int64_t numerator,
                                     std::int64_t denominator, const char* side) {
  const std::string clip = std::string("the ") + side + " clip";
  throw FilterError(FilterMessage(
      clip + " states " + Fraction(info.fpsNum, info.fpsDen) + " frames a second, but its frame " +
      std::to_string(frame) + " lasts " + Fraction(numerator, denominator) +
      " s (_DurationNum/_DurationDen), so its stated rate is not its frames' times and aligning it by time needs "
      "them: give " + side + "_timestamps a timestamp file, written for instance by \"vspipe --timecodes " + side +
      "-times.txt SCRIPT --\" for a SCRIPT whose output is " + clip + "."));
}

}  // namespace

void CheckFrameDurationsMatchRate(VSNode* node, const VSVideoInfo& info, const char* side, const VSAPI* vsapi) {
  if (info.numFrames <= 0 || info.fpsNum <= 0 || info.fpsDen <= 0) return;
  const StatedDuration rateDuration = LowestTerms(info.fpsDen, info.fpsNum);
  int previous = -1;
  for (int k = 0; k < RateCheckSamples; ++k) {
    const int n = SampleFrame(k, info.numFrames);
    if (n == previous) continue;
    previous = n;
    char error[1024] = "";
    const FrameReference frame(vsapi->getFrame(n, node, error, sizeof error), FrameRelease{vsapi});
    if (!frame) {
      throw FilterError(FilterMessage("frame " + std::to_string(n) + " of the " + side +
                                      " clip, read to check its duration, failed: " + error));
    }
    const VSMap* properties = vsapi->getFramePropertiesRO(frame.get());
    int missingNumerator = 0;
    int missingDenominator = 0;
    const std::int64_t numerator = vsapi->mapGetInt(properties, "_DurationNum", 0, &missingNumerator);
    const std::int64_t denominator = vsapi->mapGetInt(properties, "_DurationDen", 0, &missingDenominator);
    if (missingNumerator != 0 || missingDenominator != 0) continue;
    if (numerator <= 0 || denominator <= 0) ThrowRateDisagrees(info, n, numerator, denominator, side);
    const StatedDuration duration = LowestTerms(numerator, denominator);
    if (duration.numerator != rateDuration.numerator || duration.denominator != rateDuration.denominator) {
      ThrowRateDisagrees(info, n, numerator, denominator, side);
    }
  }
}

}  // namespace cutweave::vapoursynth
