// Each clip's frame times from its timestamp file or its rate, and the alignment by duration in its own frames.
#include "vapoursynth/alignment_by_time.h"

#include <utility>

#include "support/quoting.h"
#include "cutweave/alignment_by_time.h"
#include "cutweave/timestamp_file.h"
#include "vapoursynth/filter_arguments.h"

namespace cutweave::vapoursynth {
namespace {

// The timing library's sentence, behind the filter's name.
FilterError FilterTimingError(const TimingError& error) { return FilterError(FilterMessage(error.what())); }

}  // namespace

TimedClip TimingOf(const VSVideoInfo& info, const std::optional<std::string>& timestampFile, const char* side) {
  const std::string clip = std::string("the ") + side + " clip";
  try {
    if (timestampFile) return {ReadTimestampFile(*timestampFile), Quoted(*timestampFile)};
    // A clip of variable rate has its frame times only in its frames'
    // _DurationNum and _DurationDen, and reading them here would decode the
    // whole clip while the script is built.
    if (info.fpsNum <= 0 || info.fpsDen <= 0) {
      throw FilterError(FilterMessage(clip + " has no constant frame rate (fpsNum " + std::to_string(info.fpsNum) +
                                      "), so aligning it by time needs its frame times: give " + side +
                                      "_timestamps a Matroska timestamp file (v1 or v2)."));
    }
    return {FrameTiming::ConstantRate(info.fpsNum, info.fpsDen), clip};
  } catch (const TimingError& error) {
    throw FilterTimingError(error);
  }
}

std::vector<AlignmentRow> AlignByTime(std::span<const Scene> firstScenes, const TimedClip& first,
                                      std::span<const Scene> secondScenes, const TimedClip& second,
                                      AlignmentCosts costs) {
  try {
    return cutweave::AlignByTime(firstScenes, first.timing, first.source, secondScenes, second.timing, second.source,
                                 costs)
        .rows;
  } catch (const TimingError& error) {
    throw FilterTimingError(error);
  }
}

}  // namespace cutweave::vapoursynth
