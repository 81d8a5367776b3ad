// A scene's speed changed with its pitch kept, through libavfilter's time-stretching filters.
#pragma once

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
}

#include "tools/cutweave-retime/audio_source.h"
#include "tools/cutweave-retime/audio_track.h"
#include "tools/video/ffmpeg_handles.h"

namespace cutweave::retime {

// How the pitch is kept: libavfilter's atempo (overlap-add, WSOLA), or Rubber Band's phase vocoder.
enum class PitchKeeper { Atempo, RubberBand };

// Whether this build of FFmpeg has the filter.
bool HasPitchKeeper(PitchKeeper keeper);

class TempoFilter {
 public:
  // Plays samples at `inputRate` `tempo` times as fast (more than 1:
  // shorter), pitch kept, and gives them at `outputRate`.
  TempoFilter(const ChannelLayout& layout, int inputRate, int outputRate, double tempo, PitchKeeper keeper);
  ~TempoFilter();
  TempoFilter(const TempoFilter&) = delete;
  TempoFilter& operator=(const TempoFilter&) = delete;

  // Feeds `count` samples of `input` and appends what comes out to `output`.
  void Process(const PlanarSamples& input, std::size_t count, PlanarSamples& output);

 private:
  AVFilterGraph* graph_ = nullptr;
  AVFilterContext* in_ = nullptr;
  AVFilterContext* out_ = nullptr;
  video::FrameHandle frame_;
  std::int64_t pts_ = 0;
  int sampleRate_;
  ChannelLayout graphLayout_;
};

}  // namespace cutweave::retime
