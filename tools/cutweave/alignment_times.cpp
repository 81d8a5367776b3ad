// The frame times a run aligns by and shows: both lists in frames of the first clip, and each clip's timestamps.
#include "tools/cutweave/alignment_times.h"

#include <optional>
#include <utility>

#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

TimestampSeconds TimestampSecondsOf(const ClipTiming& timing, FrameTiming times, const ClipTimingOptions& options) {
  if (!timing.fromTimestamps) return {};
  return {std::make_shared<const FrameTiming>(std::move(times)), options.timestampFile};
}

}  // namespace

TimesForAlignment ReadTimesForAlignment(const CutweaveOptions& options, std::span<const Scene> firstList,
                                        const PClip& first, std::span<const Scene> secondList, const PClip& second,
                                        const TimedClips& timed) {
  try {
    FrameTiming firstTimes = ReadClipTiming(timed.first, first->GetVideoInfo());
    FrameTiming secondTimes = ReadClipTiming(timed.second, second->GetVideoInfo());
    ScenesInUnits inUnits =
        InFirstClipFrames(firstList, firstTimes, "the first clip (" + timed.first.description + ")", secondList,
                          secondTimes, "the second clip (" + timed.second.description + ")");
    return {std::move(inUnits),
            {TimestampSecondsOf(timed.first, std::move(firstTimes), options.firstTiming),
             TimestampSecondsOf(timed.second, std::move(secondTimes), options.secondTiming)}};
  } catch (const TimingError& error) {
    throw CommandError(error.what());
  }
}

TimestampSeconds OwnTimestampSeconds(const PClip& clip) {
  std::optional<FrameTiming> times = VariableRateTimesOf(clip);
  if (!times) return {};
  return {std::make_shared<const FrameTiming>(std::move(*times)), std::string()};
}

}  // namespace cutweave
