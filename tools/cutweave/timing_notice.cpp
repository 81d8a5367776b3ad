// What the run aligned by, said in one line.
#include "tools/cutweave/timing_notice.h"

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
  // Equal rates as fractions in lowest terms or not: cross-multiplied.
  const bool ratesDiffer = static_cast<long long>(first.fps_numerator) * second.fps_denominator !=
                           static_cast<long long>(second.fps_numerator) * first.fps_denominator;
  if (ratesDiffer) text += " (versions converted between frame rates align by duration: --align-by time)";
  return text;
}

}  // namespace cutweave
