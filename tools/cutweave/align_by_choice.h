// --align-by auto: frames or time, chosen from the lists' lengths and the clips' rates.
#pragma once

#include <cstdint>
#include <string>

namespace cutweave {

struct AlignByChoice {
  bool byTime = false;
  std::string reason;  // why, for the line that says what was chosen
};

// A clip's frame count and rate N/D as the run knows them.
struct ClipLength {
  std::int64_t frames = 0;
  std::int64_t rateNumerator = 25;
  std::int64_t rateDenominator = 1;
};

// By time when a conversion between the rates is what the lists show (both
// last as long at their own rates) or the rates lie far apart; by frames
// when the clips share a rate or the lists count the same frames at rates a
// speed-up apart (3 to 5 %). `timedByTimestamps`: a clip's times come from
// timestamps (a file given, or a variable rate), which only time can use.
AlignByChoice ChooseAlignBy(const ClipLength& first, const ClipLength& second, bool timedByTimestamps);

}  // namespace cutweave
