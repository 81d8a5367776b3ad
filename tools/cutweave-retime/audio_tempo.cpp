// Building and running the filter graph abuffer → atempo or rubberband → planar doubles → abuffersink.
#include "tools/cutweave-retime/audio_tempo.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

namespace cutweave::retime {
namespace {

// atempo takes 0.5 to 100 times the speed in one filter; slower runs chain two.
std::string FilterChain(double tempo, PitchKeeper keeper, int inputRate, int outputRate) {
  char text[160];
  if (keeper == PitchKeeper::RubberBand) {
    std::snprintf(text, sizeof text, "rubberband=tempo=%.12f:pitchq=quality", tempo);
  } else if (tempo < 0.5) {
    std::snprintf(text, sizeof text, "atempo=0.5,atempo=%.12f", tempo / 0.5);
  } else {
    std::snprintf(text, sizeof text, "atempo=%.12f", tempo);
  }
  std::string chain = text;
  if (outputRate != inputRate) chain += ",aresample=" + std::to_string(outputRate);
  return chain + ",aformat=sample_fmts=dblp";
}

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("the pitch cannot be kept: " + what); }

}  // namespace

bool HasPitchKeeper(PitchKeeper keeper) {
  return avfilter_get_by_name(keeper == PitchKeeper::RubberBand ? "rubberband" : "atempo") != nullptr;
}

TempoFilter::TempoFilter(const ChannelLayout& layout, int inputRate, int outputRate, double tempo, PitchKeeper keeper)
    : frame_(av_frame_alloc()), sampleRate_(inputRate), graphLayout_(layout) {
  const int sampleRate = inputRate;
  graph_ = avfilter_graph_alloc();
  if (graph_ == nullptr || !frame_) throw std::bad_alloc();
  char arguments[128];
  std::snprintf(arguments, sizeof arguments, "sample_rate=%d:sample_fmt=dblp:time_base=1/%d", sampleRate, sampleRate);
  // The filters want named channels; a track that names none is given the
  // usual layout for its count, which changes nothing of its samples.
  if (layout.Get().order != AV_CHANNEL_ORDER_NATIVE) {
    AVChannelLayout usual{};
    av_channel_layout_default(&usual, layout.Channels());
    graphLayout_ = ChannelLayout(usual);
    av_channel_layout_uninit(&usual);
  }
  std::string args = std::string(arguments) + ":channel_layout=" + graphLayout_.Name();
  if (avfilter_graph_create_filter(&in_, avfilter_get_by_name("abuffer"), "in", args.c_str(), nullptr, graph_) < 0 ||
      avfilter_graph_create_filter(&out_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph_) < 0)
    Fail("its filter graph cannot be made");
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (outputs == nullptr || inputs == nullptr) {
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    throw std::bad_alloc();
  }
  outputs->name = av_strdup("in");
  outputs->filter_ctx = in_;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = out_;
  const int parsed = avfilter_graph_parse_ptr(graph_, FilterChain(tempo, keeper, inputRate, outputRate).c_str(), &inputs, &outputs, nullptr);
  avfilter_inout_free(&outputs);
  avfilter_inout_free(&inputs);
  if (parsed < 0 || avfilter_graph_config(graph_, nullptr) < 0) Fail("this build of FFmpeg lacks its filter");
}

TempoFilter::~TempoFilter() { avfilter_graph_free(&graph_); }

void TempoFilter::Process(const PlanarSamples& input, std::size_t count, PlanarSamples& output) {
  av_frame_unref(frame_.get());
  frame_->nb_samples = static_cast<int>(count);
  frame_->format = AV_SAMPLE_FMT_DBLP;
  frame_->sample_rate = sampleRate_;
  frame_->pts = pts_;
  pts_ += static_cast<std::int64_t>(count);
  if (av_channel_layout_copy(&frame_->ch_layout, &graphLayout_.Get()) < 0 || av_frame_get_buffer(frame_.get(), 0) < 0)
    throw std::bad_alloc();
  for (std::size_t c = 0; c < input.size(); ++c) std::memcpy(frame_->extended_data[c], input[c].data(), count * sizeof(double));
  if (av_buffersrc_add_frame(in_, frame_.get()) < 0) Fail("its filter refused the samples");
  while (true) {
    const int received = av_buffersink_get_frame(out_, frame_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    if (received < 0) Fail("its filter failed");
    const auto made = static_cast<std::size_t>(frame_->nb_samples);
    for (std::size_t c = 0; c < output.size(); ++c) {
      const auto* samples = reinterpret_cast<const double*>(frame_->extended_data[c]);
      output[c].insert(output[c].end(), samples, samples + made);
    }
    av_frame_unref(frame_.get());
  }
}

}  // namespace cutweave::retime
