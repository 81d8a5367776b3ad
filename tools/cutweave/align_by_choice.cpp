// Reading a pair's kind from the lists' totals at the clips' rates.
#include "tools/cutweave/align_by_choice.h"

#include <cmath>
#include <cstdio>

namespace cutweave {
namespace {

// Lists of one picture may differ by a few frames at their ends.
constexpr double SameLength = 0.01;
constexpr double SpeedUpAtMost = 0.05;

std::string Rate(const ClipLength& clip) {
  return std::to_string(clip.rateNumerator) + "/" + std::to_string(clip.rateDenominator);
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace

AlignByChoice ChooseAlignBy(const ClipLength& first, const ClipLength& second, bool timedByTimestamps) {
  if (timedByTimestamps) return {true, "a clip is timed by timestamps, which only durations can use"};
  const bool rated = first.rateNumerator > 0 && first.rateDenominator > 0 && second.rateNumerator > 0 &&
                     second.rateDenominator > 0;
  if (!rated || first.frames <= 0 || second.frames <= 0) return {false, "the clips' rates or lengths are unknown"};
  const double firstRate = static_cast<double>(first.rateNumerator) / static_cast<double>(first.rateDenominator);
  const double secondRate = static_cast<double>(second.rateNumerator) / static_cast<double>(second.rateDenominator);
  const double ratesApart = std::fabs(std::log(firstRate / secondRate));
  if (ratesApart < 1e-9) return {false, "both clips run at " + Rate(first) + " fps, where frames and durations agree"};
  const double firstSeconds = static_cast<double>(first.frames) / firstRate;
  const double secondSeconds = static_cast<double>(second.frames) / secondRate;
  const auto close = [](double a, double b) { return std::fabs(a / b - 1) <= SameLength; };
  if (close(firstSeconds, secondSeconds))
    return {true, "the lists last as long at the clips' rates (" + Seconds(firstSeconds) + " and " +
                      Seconds(secondSeconds) + " at " + Rate(first) + " and " + Rate(second) +
                      " fps), as a conversion between rates keeps durations"};
  if (close(static_cast<double>(first.frames), static_cast<double>(second.frames)))
    return {false, "the lists count the same frames (" + std::to_string(first.frames) + " and " +
                       std::to_string(second.frames) + ") at " + Rate(first) + " and " + Rate(second) +
                       " fps, as a speed-up keeps frames"};
  if (ratesApart > SpeedUpAtMost)
    return {true, "neither the lists' frames nor their durations agree, and rates as far apart as " + Rate(first) +
                      " and " + Rate(second) + " fps come of a conversion"};
  return {false, "neither the lists' frames nor their durations agree, and rates as close as " + Rate(first) +
                     " and " + Rate(second) + " fps come of a speed-up"};
}

}  // namespace cutweave
