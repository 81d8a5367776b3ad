// The warnings of the cutweave command when its inputs do not seem to fit each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cutweave {

// When a scene list's total differs from the frame count of the video file
// it belongs to: "the first scene list ... ends at frame T, but ... has F frames, ...".
std::optional<std::string> ListLengthWarning(const std::string& side, const std::string& listName,
                                             std::int64_t listTotal, const std::string& clipName,
                                             std::int64_t clipFrames);

// When two totals stand in the ratio of two common frame rates (24000/1001 to
// 30000/1001, 25 to 24000/1001, ...) within 1.5 %, so that the versions
// probably run at those rates; it names --align-by time.
std::optional<std::string> RatePairWarning(std::int64_t firstTotal, std::int64_t secondTotal);

// A scene list's very short scenes (under VeryShortScene frames), for the
// warning below.
inline constexpr std::int32_t VeryShortScene = 3;
struct ListShortScenes {
  std::string name;
  std::int64_t shortScenes = 0;
  std::int64_t scenes = 0;
};

// When fewer than half of a report's rows have both sides: swapped or wrong
// lists, mostly, unless one of `lists` has so many very short scenes (a
// tenth of them, three at least) that its detector more likely took combing
// or motion for cuts; then that list is named as over-split.
std::optional<std::string> OneSidedWarning(std::int64_t rows, std::int64_t rowsWithBothSides,
                                           const std::vector<ListShortScenes>& lists = {});

}  // namespace cutweave
