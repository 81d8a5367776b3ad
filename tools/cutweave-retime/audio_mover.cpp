// Building the moved track segment by segment, resampled where a scene's speed differs, with its joins crossfaded.
#include "tools/cutweave-retime/audio_mover.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <stdexcept>

extern "C" {
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace cutweave::retime {
namespace {

__extension__ using Wide = __int128;

constexpr std::int64_t ChunkSamples = std::int64_t{1} << 15;

void AppendSamples(PlanarSamples& to, const PlanarSamples& from, std::size_t offset, std::size_t count) {
  for (std::size_t c = 0; c < to.size(); ++c)
    to[c].insert(to[c].end(), from[c].begin() + static_cast<std::ptrdiff_t>(offset),
                 from[c].begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// One moved scene as the target has it, with `margin` samples of what
// surrounds it in the source on each side for the crossfades, served in order.
class SceneSamples {
 public:
  SceneSamples(const AudioSegment::Source& scene, AudioSource& source, std::int64_t margin, int outputRate,
               std::optional<PitchKeeper> keepPitch)
      : source_(source), channels_(static_cast<std::size_t>(source.Track().layout.Channels())) {
    ready_.assign(channels_, {});
    const Stretch& stretch = scene.stretch;
    if (stretch.Unchanged()) {
      position_ = scene.start - margin;
      return;
    }
    const int inputRate = source.Track().sampleRate;
    // The resampler's output sample j lies at input sample j × den / num
    // from where it starts; starting `lead` input samples early puts the
    // scene's first sample lead × num / den samples in.
    const std::int64_t lead = (margin * stretch.denominator + stretch.numerator - 1) / stretch.numerator + 2;
    position_ = scene.start - lead;
    skip_ = static_cast<std::int64_t>(std::llround(static_cast<double>(lead) * static_cast<double>(stretch.numerator) /
                                                   static_cast<double>(stretch.denominator))) - margin;
    // The speed, apart from a change of rate: what the pitch would follow.
    const double tempo = static_cast<double>(outputRate) * static_cast<double>(stretch.denominator) /
                         (static_cast<double>(inputRate) * static_cast<double>(stretch.numerator));
    if (keepPitch && Wide{outputRate} * stretch.denominator != Wide{inputRate} * stretch.numerator) {
      tempo_ = std::make_unique<TempoFilter>(source.Track().layout, inputRate, outputRate, tempo, *keepPitch);
      return;
    }
    AVChannelLayout* layout = source.Track().layout.ForResampler();
    if (swr_alloc_set_opts2(&resampler_, layout, AV_SAMPLE_FMT_DBLP, static_cast<int>(stretch.numerator), layout,
                            AV_SAMPLE_FMT_DBLP, static_cast<int>(stretch.denominator), 0, nullptr) < 0)
      throw std::bad_alloc();
    av_opt_set_int(resampler_, "exact_rational", 1, 0);
    if (swr_init(resampler_) < 0) throw std::runtime_error("the resampler cannot take a stretch of " +
                                                           std::to_string(stretch.numerator) + "/" +
                                                           std::to_string(stretch.denominator));
  }
  ~SceneSamples() { swr_free(&resampler_); }
  SceneSamples(const SceneSamples&) = delete;
  SceneSamples& operator=(const SceneSamples&) = delete;

  // The next `count` samples into `out`.
  void Next(std::int64_t count, PlanarSamples& out) {
    if (resampler_ == nullptr && !tempo_) {
      source_.Read(position_, count, out);
      position_ += count;
      return;
    }
    while (static_cast<std::int64_t>(ready_.front().size()) < count) Resample();
    out.assign(channels_, {});
    AppendSamples(out, ready_, 0, static_cast<std::size_t>(count));
    for (auto& channel : ready_) channel.erase(channel.begin(), channel.begin() + count);
  }

 private:
  void Resample() {
    source_.Read(position_, ChunkSamples, input_);
    position_ += ChunkSamples;
    if (tempo_) {
      output_.assign(channels_, {});
      tempo_->Process(input_, static_cast<std::size_t>(ChunkSamples), output_);
      const auto made = static_cast<std::int64_t>(output_.front().size());
      const std::int64_t skipped = std::min<std::int64_t>(skip_, made);
      skip_ -= skipped;
      AppendSamples(ready_, output_, static_cast<std::size_t>(skipped), static_cast<std::size_t>(made - skipped));
      return;
    }
    const int capacity = swr_get_out_samples(resampler_, static_cast<int>(ChunkSamples));
    if (capacity < 0) throw std::runtime_error("the resampler failed");
    output_.assign(channels_, std::vector<double>(static_cast<std::size_t>(capacity)));
    std::vector<std::uint8_t*> out(channels_);
    std::vector<const std::uint8_t*> in(channels_);
    for (std::size_t c = 0; c < channels_; ++c) {
      out[c] = reinterpret_cast<std::uint8_t*>(output_[c].data());
      in[c] = reinterpret_cast<const std::uint8_t*>(input_[c].data());
    }
    const int made = swr_convert(resampler_, out.data(), capacity, in.data(), static_cast<int>(ChunkSamples));
    if (made < 0) throw std::runtime_error("the resampler failed");
    const std::int64_t skipped = std::min<std::int64_t>(skip_, made);
    skip_ -= skipped;
    AppendSamples(ready_, output_, static_cast<std::size_t>(skipped), static_cast<std::size_t>(made - skipped));
  }

  AudioSource& source_;
  std::size_t channels_;
  std::int64_t position_ = 0;  // the next input sample to read
  SwrContext* resampler_ = nullptr;
  std::unique_ptr<TempoFilter> tempo_;  // instead of the resampler when the pitch is kept
  std::int64_t skip_ = 0;      // resampled samples before the margin
  PlanarSamples input_, output_, ready_;
};

// How a segment's weight rises at its start and falls at its end: a ramp
// over 2 × half samples from `from`, or a step there when half is 0.
struct Ramp {
  std::int64_t from = 0;
  std::int64_t half = 0;
  double At(std::int64_t t) const {
    if (half == 0) return t >= from ? 1.0 : 0.0;
    return std::clamp((static_cast<double>(t - from) + 0.5) / static_cast<double>(2 * half), 0.0, 1.0);
  }
};

struct Window {
  Ramp rise;
  Ramp fall;
  double At(std::int64_t t) const { return rise.At(t) * (1.0 - fall.At(t)); }
};

bool Moved(const AudioSegment& segment) { return segment.source.has_value(); }
std::int64_t Length(const AudioSegment& segment) { return segment.targetEnd - segment.targetStart; }

// The weights of moved segment k: crossfaded with a moved neighbour across
// the join, faded within itself beside silence, cut at the track's ends.
Window WindowOf(const std::vector<AudioSegment>& segments, std::size_t k, std::int64_t half) {
  const AudioSegment& segment = segments[k];
  Window window{{segment.targetStart, 0}, {segment.targetEnd, 0}};
  if (k > 0) {
    const AudioSegment& before = segments[k - 1];
    const std::int64_t h = std::min({half, Length(segment) / 4, Moved(before) ? Length(before) / 4 : half});
    window.rise = {Moved(before) ? segment.targetStart - h : segment.targetStart, h};
  }
  if (k + 1 < segments.size()) {
    const AudioSegment& after = segments[k + 1];
    const std::int64_t h = std::min({half, Length(segment) / 4, Moved(after) ? Length(after) / 4 : half});
    window.fall = {Moved(after) ? segment.targetEnd - h : segment.targetEnd - 2 * h, h};
  }
  return window;
}

// The output as the segments overlap: samples are summed in until no later
// segment reaches them, then handed to the sink.
class Assembly {
 public:
  Assembly(AudioSink& sink, std::int64_t total, std::size_t channels) : sink_(sink), total_(total) {
    sum_.assign(channels, {});
  }

  void Add(std::int64_t position, const PlanarSamples& samples, const Window& window) {
    const std::int64_t count = static_cast<std::int64_t>(samples.front().size());
    const std::int64_t from = std::max(position, start_);
    const std::int64_t to = std::min(position + count, total_);
    if (to <= from) return;
    Reach(to);
    for (std::size_t c = 0; c < sum_.size(); ++c) {
      for (std::int64_t t = from; t < to; ++t)
        sum_[c][static_cast<std::size_t>(t - start_)] += samples[c][static_cast<std::size_t>(t - position)] * window.At(t);
    }
  }

  // Hands on every sample before `position`.
  void EmitBefore(std::int64_t position) {
    const std::int64_t end = std::min(position, total_);
    if (end <= start_) return;
    Reach(end);
    const auto count = static_cast<std::size_t>(end - start_);
    sink_.Write(sum_, 0, count);
    for (auto& channel : sum_) channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(count));
    start_ = end;
  }

 private:
  void Reach(std::int64_t end) {
    const auto size = static_cast<std::size_t>(end - start_);
    for (auto& channel : sum_)
      if (channel.size() < size) channel.resize(size, 0.0);
  }

  AudioSink& sink_;
  std::int64_t total_;
  std::int64_t start_ = 0;  // the output sample at sum_[c][0]
  PlanarSamples sum_;
};

void CheckStretch(const Stretch& stretch) {
  if (stretch.numerator > MaxStretch * stretch.denominator || stretch.denominator > MaxStretch * stretch.numerator)
    throw std::runtime_error("a scene of the map would be stretched by " + std::to_string(stretch.numerator) + "/" +
                             std::to_string(stretch.denominator) +
                             ", beyond 1/8 to 8 times its length: the map pairs scenes that are not one");
}

// The stretches the source lacks, filled from the target's own track: the
// same samples of the target's timeline, at that track's rate.
std::vector<bool> FillGaps(std::vector<AudioSegment>& segments, const AudioSource& gaps, int outputRate) {
  const int gapRate = gaps.Track().sampleRate;
  const int common = std::gcd(gapRate, outputRate);
  const Stretch stretch{outputRate / common, gapRate / common};
  std::vector<bool> filled(segments.size(), false);
  for (std::size_t k = 0; k < segments.size(); ++k) {
    AudioSegment& segment = segments[k];
    if (segment.source) continue;
    const auto at = [&](std::int64_t sample) {
      return static_cast<std::int64_t>(std::llround(static_cast<double>(sample) * gapRate / outputRate));
    };
    segment.source = AudioSegment::Source{at(segment.targetStart), at(segment.targetEnd), stretch};
    filled[k] = true;
  }
  return filled;
}

}  // namespace

AudioMoveSummary MoveAudio(const AudioPlan& plan, AudioSource& source, AudioSource* gaps, AudioSink& sink,
                           int outputRate, std::optional<PitchKeeper> keepPitch) {
  std::vector<AudioSegment> segments = plan.segments;
  const std::vector<bool> filled = gaps != nullptr ? FillGaps(segments, *gaps, outputRate)
                                                   : std::vector<bool>(segments.size(), false);
  for (const AudioSegment& segment : segments)
    if (segment.source) CheckStretch(segment.source->stretch);
  const std::int64_t half = std::max<std::int64_t>(1, std::llround(CrossfadeHalfSeconds * outputRate));
  const auto channels = static_cast<std::size_t>(source.Track().layout.Channels());
  Assembly assembly(sink, plan.targetSamples, channels);
  AudioMoveSummary summary;
  summary.samples = plan.targetSamples;
  PlanarSamples chunk;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const AudioSegment& segment = segments[k];
    const double seconds = static_cast<double>(Length(segment)) / outputRate;
    if (!segment.source) {
      ++summary.silences;
      summary.silenceSeconds += seconds;
      assembly.EmitBefore(segment.targetEnd - half);
      continue;
    }
    if (filled[k]) {
      ++summary.filledGaps;
      summary.filledSeconds += seconds;
    } else {
      ++summary.movedScenes;
      summary.movedSeconds += seconds;
      if (!segment.source->stretch.Unchanged() && summary.resampledScenes++ == 0)
        summary.stretch = static_cast<double>(segment.source->stretch.numerator) /
                          static_cast<double>(segment.source->stretch.denominator);
    }
    AudioSource& from = filled[k] ? *gaps : source;
    // No later scene starts earlier in the same track than the slack refined
    // shifts have, nor reaches further back than this margin.
    from.Release(segment.source->start - (MaxStretch * half + 3) -
                 RefinedSlackSeconds * std::int64_t{from.Track().sampleRate});
    const Window window = WindowOf(segments, k, half);
    SceneSamples samples(*segment.source, from, half, outputRate, keepPitch);
    const std::int64_t end = segment.targetEnd + half;
    for (std::int64_t position = segment.targetStart - half; position < end; position += ChunkSamples) {
      samples.Next(std::min(ChunkSamples, end - position), chunk);
      assembly.Add(position, chunk, window);
      assembly.EmitBefore(std::min(position + ChunkSamples, segment.targetEnd - half));
    }
  }
  assembly.EmitBefore(plan.targetSamples);
  sink.Finish();
  return summary;
}

}  // namespace cutweave::retime
