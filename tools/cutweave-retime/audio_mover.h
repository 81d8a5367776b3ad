// Moving an audio track through the alignment map: the source's scenes placed on the target's timeline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/cutweave-retime/audio_plan.h"
#include "tools/cutweave-retime/audio_sink.h"
#include "tools/cutweave-retime/audio_source.h"
#include "tools/cutweave-retime/audio_tempo.h"

namespace cutweave::retime {

// Half the crossfade at a join between two moved scenes: 2 ms, 4 ms in all
// at most; a scene beside silence fades within itself over as long.
inline constexpr double CrossfadeHalfSeconds = 0.002;

// A stretch beyond 1/8 to 8 is no speed difference but a map gone wrong.
inline constexpr std::int64_t MaxStretch = 8;

struct AudioMoveSummary {
  int movedScenes = 0;
  double movedSeconds = 0;
  int resampledScenes = 0;
  double stretch = 1;  // of the first resampled scene
  int silences = 0;
  double silenceSeconds = 0;
  int filledGaps = 0;  // scenes the source lacks, taken from the target's own track
  double filledSeconds = 0;
  std::int64_t samples = 0;
};

// Writes `plan`'s segments to `sink`: a moved scene's samples from
// `source`, resampled when its stretch is not 1, a missing one from
// `gaps` (the target's own track, with as many channels) or else as
// digital silence, joins crossfaded; exactly plan.targetSamples samples in
// all. Throws std::runtime_error when a scene's stretch is beyond MaxStretch.
// With `keepPitch`, a scene whose speed changes keeps its pitch through
// that filter instead of following the speed.
AudioMoveSummary MoveAudio(const AudioPlan& plan, AudioSource& source, AudioSource* gaps, AudioSink& sink,
                           int outputRate, std::optional<PitchKeeper> keepPitch = std::nullopt);

}  // namespace cutweave::retime
