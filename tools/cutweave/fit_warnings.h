// The warnings of the cutweave command when its inputs do not seem to fit each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// When fewer than half of a report's rows have both sides: swapped or wrong
// lists, mostly.
std::optional<std::string> OneSidedWarning(std::int64_t rows, std::int64_t rowsWithBothSides);

}  // namespace cutweave
