// What the run aligned by, said in one line.
#include "tools/cutweave/timing_notice.h"

#include <cmath>

#include "support/quoting.h"

namespace cutweave {
namespace {

std::string Rate(const VideoInfo& vi) {
  return std::to_string(vi.fps_numerator) + "/" + std::to_string(vi.fps_denominator);
}

std::string TimesOf(const VideoInfo& vi, const TimestampSeconds& stamps) {
  if (!stamps.times) return "frame rate " + Rate(vi);
  if (!stamps.timestampFile.empty()) return "timestamp file " + Quoted(stamps.timestampFile);
  return "frame timestamps";
}

}  // namespace

std::string TimingNotice(const std::optional<TimedClips>& timed, const VideoInfo& first, const VideoInfo& second,
                         const TimestampSecondsOfClips& timestamps) {
  if (timed)
    return "aligned by duration: the first clip timed by " + timed->first.description + ", the second by " +
           timed->second.description;
  std::string text = "aligned by frame counts; times from the first clip's " + TimesOf(first, timestamps.first) +
                     " and the second's " + TimesOf(second, timestamps.second);
  if (first.fps_numerator <= 0 || first.fps_denominator <= 0 || second.fps_numerator <= 0 || second.fps_denominator <= 0)
    return text;
  const double ratio = (static_cast<double>(first.fps_numerator) * second.fps_denominator) /
                       (static_cast<double>(second.fps_numerator) * first.fps_denominator);
  const double apart = std::fabs(std::log(ratio));
  // 3 to 5 % is a speed-up (23.976 or 24 played at 25), which keeps the frames.
  if (apart > 0.05) text += " (versions converted between frame rates align by duration: --align-by time)";
  else if (apart >= 0.03)
    text += " (rates a speed-up apart: a version sped up keeps its frames and aligns by frames, as here; one "
            "converted aligns by duration, --align-by time)";
  return text;
}

}  // namespace cutweave
