// Opening the track, reading the map as its plan, moving it and saying what moved.
#include "tools/cutweave-retime/audio_command.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/quoting.h"
#include "tools/common/diagnostics.h"
#include "tools/cutweave-retime/audio_mover.h"
#include "tools/cutweave-retime/audio_plan.h"
#include "tools/cutweave-retime/audio_sink.h"
#include "tools/cutweave-retime/audio_source.h"

namespace cutweave::retime {
namespace {

constexpr int OpusRate = 48'000;

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}

std::string Count(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Summary(const AudioMoveSummary& moved, const AudioPlan& plan, const AudioSink& sink,
                    const AudioTrack& track, int rate) {
  char stretch[32];
  std::snprintf(stretch, sizeof stretch, "%.6f", moved.stretch);
  std::string text = "moved " + Count(moved.movedScenes, "scene") + " (" + Seconds(moved.movedSeconds);
  if (moved.resampledScenes > 0)
    text += ", " + std::to_string(moved.resampledScenes) + " resampled, the first by " + stretch;
  text += "), ";
  if (moved.filledGaps > 0)
    text += "filled " + Count(moved.filledGaps, "gap") + " from the target's own track (" + Seconds(moved.filledSeconds) +
            "), ";
  text += "inserted " + Count(moved.silences, "silence") + " (" + Seconds(moved.silenceSeconds) + "), dropped " +
          Count(plan.droppedScenes, "scene") + " the target lacks (" + Seconds(plan.droppedSeconds) + "); wrote " +
          std::to_string(moved.samples) + " samples (" + Seconds(static_cast<double>(moved.samples) / rate) + ") at " +
          std::to_string(rate) + " Hz, " + track.layout.Name() + ", " + sink.Description();
  return text;
}

// A track that lasts as the target does rather than as the source may be
// timed for the target: --from the other way round. A second apart is
// what a recording's run-in and run-out leave.
std::optional<std::string> WrongSideWarning(const AudioSource& source, const AudioPlan& plan, FromSide from, int rate) {
  const auto lasts = source.Duration();
  if (!lasts) return std::nullopt;
  const double sourceSeconds = static_cast<double>(plan.sourceSamples) / source.Track().sampleRate;
  const double targetSeconds = static_cast<double>(plan.targetSamples) / rate;
  if (!(std::abs(*lasts - targetSeconds) < std::abs(*lasts - sourceSeconds) && std::abs(*lasts - sourceSeconds) > 1))
    return std::nullopt;
  const char* said = from == FromSide::Second ? "second" : "first";
  const char* other = from == FromSide::Second ? "first" : "second";
  return "IN lasts " + Seconds(*lasts) + ", as the " + other + " version does (" + Seconds(targetSeconds) + "; the " +
         said + " " + Seconds(sourceSeconds) + "): it may be timed for the " + other + " version, not the " + said +
         " as --from " + said + " says; if so, give --from " + other + ".";
}

}  // namespace

void MoveAudioTrack(const RetimeOptions& options) {
  AudioSource source(options.input, options.stream);
  const AudioTrack& track = source.Track();
  const int rate = IsOpusFileName(options.output) ? OpusRate : options.rate.value_or(track.sampleRate);
  const AudioPlan plan = ReadAudioPlan(options.mapPath, options.from, track.sampleRate, rate);
  std::optional<AudioSource> gaps;
  if (!options.gapAudio.empty()) {
    gaps.emplace(options.gapAudio, std::nullopt);
    if (gaps->Track().layout.Channels() != track.layout.Channels())
      throw std::runtime_error(Quoted(options.gapAudio) + " has " + std::to_string(gaps->Track().layout.Channels()) +
                               " channels and " + Quoted(options.input) + " " +
                               std::to_string(track.layout.Channels()) +
                               ": the gaps can be filled only from a track with as many.");
  }
  if (!options.quiet)
    if (auto warning = WrongSideWarning(source, plan, options.from, rate)) PrintWarning(stderr, "cutweave-retime", *warning);
  std::optional<PitchKeeper> keepPitch;
  if (!options.keepPitch.empty()) {
    keepPitch = options.keepPitch == "atempo" ? PitchKeeper::Atempo : PitchKeeper::RubberBand;
    if (!HasPitchKeeper(*keepPitch))
      throw std::runtime_error("This build of FFmpeg has no " + options.keepPitch + " filter to keep the pitch with.");
  }
  AudioSink sink(options.output, track, rate);
  const AudioMoveSummary moved = MoveAudio(plan, source, gaps ? &*gaps : nullptr, sink, rate, keepPitch);
  if (options.quiet) return;
  std::string summary = Summary(moved, plan, sink, track, rate);
  if (source.StartAfterVideo() != 0)
    summary += "; IN's audio starts " + Seconds(static_cast<double>(source.StartAfterVideo()) / track.sampleRate) +
               " after its video, and was moved as it plays";
  std::fprintf(stderr, "cutweave-retime: %s.\n", summary.c_str());
}

}  // namespace cutweave::retime
