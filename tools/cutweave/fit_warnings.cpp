// The fit checks: a list against its clip, two totals against common rate pairs, a report's share of matched rows.
#include "tools/cutweave/fit_warnings.h"

#include <cmath>
#include <cstdio>

namespace cutweave {
namespace {

struct CommonRate {
  const char* name;
  double value;
};
// Doubled rates (50, 60) are left out: totals in the ratio 2 are too common
// among lists of one rate.
constexpr CommonRate kCommonRates[] = {
    {"24000/1001", 24000.0 / 1001}, {"24", 24}, {"25", 25}, {"30000/1001", 30000.0 / 1001},
    {"30", 30},
};

// How far a ratio of totals may lie from a rate pair's: a few scenes cut
// from one version move it by about their share of the whole.
constexpr double kRatioTolerance = 0.015;
// Rate pairs closer than this to one (24 and 24000/1001) cannot be told
// from two versions of one rate with some scenes cut.
constexpr double kDistinctRates = 0.02;

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::optional<std::string> ListLengthWarning(const std::string& side, const std::string& listName,
                                             std::int64_t listTotal, const std::string& clipName,
                                             std::int64_t clipFrames) {
  if (listTotal == clipFrames) return std::nullopt;
  return "the " + side + " scene list \"" + listName + "\" ends at frame " + std::to_string(listTotal) + ", but \"" +
         clipName + "\" has " + std::to_string(clipFrames) + " frames, so it may be another clip's list";
}

std::optional<std::string> RatePairWarning(std::int64_t firstTotal, std::int64_t secondTotal) {
  if (firstTotal <= 0 || secondTotal <= 0) return std::nullopt;
  const double ratio = static_cast<double>(firstTotal) / static_cast<double>(secondTotal);
  const CommonRate* bestFirst = nullptr;
  const CommonRate* bestSecond = nullptr;
  double bestOff = kRatioTolerance;
  for (const CommonRate& first : kCommonRates) {
    for (const CommonRate& second : kCommonRates) {
      const double pair = first.value / second.value;
      if (std::fabs(pair - 1) < kDistinctRates) continue;
      const double off = std::fabs(ratio / pair - 1);
      if (off < bestOff) bestOff = off, bestFirst = &first, bestSecond = &second;
    }
  }
  if (bestFirst == nullptr) return std::nullopt;
  return "the scene lists' totals, " + std::to_string(firstTotal) + " and " + std::to_string(secondTotal) +
         " frames, stand in the ratio " + Fixed(ratio, 3) + ", close to frame rates of " + bestFirst->name + " and " +
         bestSecond->name + " fps; if the versions run at different rates, align them by duration with "
         "--align-by time";
}

std::optional<std::string> OneSidedWarning(std::int64_t rows, std::int64_t rowsWithBothSides,
                                           const std::vector<ListShortScenes>& lists) {
  if (rows == 0 || rowsWithBothSides * 2 >= rows) return std::nullopt;
  const std::string matched = "only " + std::to_string(rowsWithBothSides) + " of " + std::to_string(rows) +
                              " aligned rows match scenes of both lists: ";
  const ListShortScenes* overSplit = nullptr;
  for (const ListShortScenes& list : lists) {
    if (list.shortScenes < 3 || list.shortScenes * 10 < list.scenes) continue;
    // The larger share of very short scenes, compared without division.
    if (overSplit == nullptr || list.shortScenes * overSplit->scenes > overSplit->shortScenes * list.scenes) {
      overSplit = &list;
    }
  }
  if (overSplit == nullptr) return matched + "the scene lists may be swapped, or not those of these clips";
  return matched + "the scene list \"" + overSplit->name + "\" looks over-split, with " +
         std::to_string(overSplit->shortScenes) + " of its " + std::to_string(overSplit->scenes) +
         " scenes shorter than " + std::to_string(VeryShortScene) +
         " frames (pulldown or motion taken for cuts?)";
}

}  // namespace cutweave
