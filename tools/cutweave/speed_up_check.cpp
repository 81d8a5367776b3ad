// Equal frame counts under rates a speed-up apart.
#include "tools/cutweave/speed_up_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cutweave {
namespace {

// Below this a scene 4 % shorter may keep its frame count by rounding alone.
constexpr std::int64_t LongEnough = 25;
constexpr double LeastSpeedUp = 0.03;
constexpr double MostSpeedUp = 0.05;
// Lists of one video's frames may differ by a few frames at their ends.
constexpr double SameTotals = 0.005;

std::int64_t Length(const Scene& scene) { return std::int64_t{scene.end} - scene.start; }

std::string Fixed3(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

std::optional<std::string> SpeedUpWarning(const Alignment& alignment, std::span<const Scene> firstList,
                                          std::span<const Scene> secondList, std::span<const Scene> secondInUnits) {
  if (firstList.empty() || secondList.empty() || secondInUnits.size() != secondList.size()) return std::nullopt;
  const std::int64_t firstTotal = firstList.back().end;
  const std::int64_t secondTotal = secondList.back().end;
  if (firstTotal <= 0 || secondTotal <= 0 || secondInUnits.back().end <= 0) return std::nullopt;
  // A second frame's duration in first frames: the rates' ratio.
  const double rates = static_cast<double>(secondInUnits.back().end) / static_cast<double>(secondTotal);
  const double apart = std::fabs(std::log(rates));
  if (apart < LeastSpeedUp || apart > MostSpeedUp) return std::nullopt;
  const std::string tail = ": one version is sped up (as PAL speed-up plays 23.976 fps at 25) and keeps its frames, "
                           "so align by frames (--align-by frames, the default)";
  const auto larger = static_cast<double>(std::max(firstTotal, secondTotal));
  if (static_cast<double>(std::llabs(firstTotal - secondTotal)) <= SameTotals * larger)
    return "the scene lists count the same frames (" + std::to_string(firstTotal) + " and " +
           std::to_string(secondTotal) + ") while the clips' frame rates stand " + Fixed3(rates) + " apart" + tail;
  int matched = 0, sameLength = 0;
  for (const AlignmentRow& row : alignment.rows) {
    if (row.kind != RowKind::Match || Length(row.pair.first) < LongEnough) continue;
    ++matched;
    if (std::llabs(Length(row.pair.first) - Length(row.pair.second)) <= 1) ++sameLength;
  }
  if (sameLength < 3 || sameLength * 2 <= matched) return std::nullopt;
  return std::to_string(sameLength) + " of " + std::to_string(matched) +
         " matched scenes have the same frame count in both clips while the clips' frame rates stand " +
         Fixed3(rates) + " apart" + tail;
}

}  // namespace cutweave
