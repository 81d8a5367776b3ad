// The alignment map read as a plan for an audio track: which samples of the source go where on the target's timeline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/cutweave-retime/retime_map.h"

namespace cutweave::retime {

// The stretch of a moved scene: its target duration over its source
// duration, times the output rate over the input rate, as a fraction. A
// fraction of 1 moves the samples unchanged.
struct Stretch {
  std::int64_t numerator = 1;
  std::int64_t denominator = 1;
  bool Unchanged() const { return numerator == denominator; }
};

// One stretch of the target's timeline, in output samples: the source
// scene it comes from (input samples), or none for a scene the source lacks.
struct AudioSegment {
  std::int64_t targetStart = 0;
  std::int64_t targetEnd = 0;
  struct Source {
    std::int64_t start = 0;
    std::int64_t end = 0;
    Stretch stretch;
  };
  std::optional<Source> source;
};

struct AudioPlan {
  std::vector<AudioSegment> segments;  // in target order, end to end from sample 0 to the target's end
  std::int64_t targetSamples = 0;      // the output's length
  std::int64_t sourceSamples = 0;      // the end of the source's last scene, in input samples
  double droppedSeconds = 0;           // the source's scenes the target lacks
  int droppedScenes = 0;
};

// How far back a scene's start may lie from the one before it in the
// source, in seconds: refined shifts move starts by a few frames.
inline constexpr std::int64_t RefinedSlackSeconds = 1;

// The most output an audio track may have: two days at 192 kHz.
inline constexpr std::int64_t MaxAudioSamples = std::int64_t{192'000} * 3600 * 48;

// Reads a map of `cutweave --map FILE.json` as a plan for moving a track
// from the `from` version, at `inputRate` samples a second, onto the other
// at `outputRate`. The target lasts to its last scene's end. A row's
// refined_shift (refined_shift_seconds by seconds), where the map has one,
// places the source's samples instead of its scene's bounds. Throws
// std::runtime_error naming the file when it cannot be read, is not a map,
// or its rows run backwards or last longer than MaxAudioSamples.
AudioPlan ReadAudioPlan(const std::filesystem::path& file, FromSide from, int inputRate, int outputRate);

}  // namespace cutweave::retime
