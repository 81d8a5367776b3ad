// Building the scdet graph and reading scdet's per-frame metadata.
#include "tools/cutweave-scenes/scene_filter.h"

#include <charconv>
#include <new>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/dict.h>
}

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

// scdet writes the score on every frame and the time only on the frames it
// takes for the first of a new scene.
constexpr const char* ScoreKey = "lavfi.scd.score";
constexpr const char* CutKey = "lavfi.scd.time";

// FFmpeg reports failure as a negative code; zero and positive codes pass.
void Check(int code, const std::string& path, std::string_view step) {
  if (code < 0) throw ToolError(VideoFailureMessage(path, step, video::FfmpegErrorText(code)));
}

// The graph owns the returned context, so callers keep the bare pointer only while the graph lives
// and never free it. Empty arguments are passed as null.
AVFilterContext* AddFilter(AVFilterGraph* graph, const char* filterName, const std::string& arguments,
                           const std::string& path) {
  const AVFilter* filter = avfilter_get_by_name(filterName);
  if (filter == nullptr) {
    throw ToolError(VideoFailureMessage(path, "setting up scene detection",
                                        std::string("FFmpeg has no ") + filterName + " filter"));
  }
  AVFilterContext* context = nullptr;
  Check(avfilter_graph_create_filter(&context, filter, filterName, arguments.empty() ? nullptr : arguments.c_str(),
                                     nullptr, graph),
        path, std::string("setting up the ") + filterName + " filter");
  return context;
}

// A double written with no locale, which filter arguments must be.
std::string NumberText(double value) {
  // to_chars writes the shortest text that reads back as the same double, well under 64
  // characters: 0.5 gives "0.5". It adds no terminator, so the string is built up to result.ptr.
  char digits[64];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
  return std::string(digits, result.ptr);
}

// Gives 0 when the frame carries no score or its text does not parse. The entry belongs to the
// frame's metadata, so the frame must still be referenced here.
double ScoreOf(const AVFrame& frame) {
  const AVDictionaryEntry* entry = av_dict_get(frame.metadata, ScoreKey, nullptr, 0);
  if (entry == nullptr) return 0;
  double score = 0;
  const std::string_view text(entry->value);
  std::from_chars(text.data(), text.data() + text.size(), score);
  return score;
}

}  // namespace

SceneFilter::SceneFilter(const std::string& path, const AVFrame& first, AVRational timeBase, AVRational aspect,
                         double threshold)
    : path_(path), graph_(avfilter_graph_alloc()), width_(first.width), height_(first.height),
      format_(first.format), output_(av_frame_alloc()) {
  if (!graph_ || !output_) throw std::bad_alloc();
  // The detector's work is tiny beside decoding; one thread keeps its frames in order.
  graph_->nb_threads = 1;
  // An unset or negative time base is replaced by 1/1, so that the buffer source gets a valid
  // fraction.
  if (timeBase.num <= 0 || timeBase.den <= 0) timeBase = AVRational{1, 1};
  // A 1920x1080 frame of format 0 with time base 1/25 and aspect 0/1 gives
  // "video_size=1920x1080:pix_fmt=0:time_base=1/25:pixel_aspect=0/1".
  const std::string sourceArguments =
      "video_size=" + std::to_string(width_) + "x" + std::to_string(height_) + ":pix_fmt=" + std::to_string(format_) +
      ":time_base=" + std::to_string(timeBase.num) + "/" + std::to_string(timeBase.den) +
      ":pixel_aspect=" + std::to_string(aspect.num) + "/" + std::to_string(aspect.den);
  source_ = AddFilter(graph_.get(), "buffer", sourceArguments, path);
  AVFilterContext* detector = AddFilter(graph_.get(), "scdet", "threshold=" + NumberText(threshold), path);
  sink_ = AddFilter(graph_.get(), "buffersink", "", path);
  Check(avfilter_link(source_, 0, detector, 0), path, "linking the scene detection");
  Check(avfilter_link(detector, 0, sink_, 0), path, "linking the scene detection");
  // Configuring checks the links and settles the formats, so it must follow both links and precede
  // the first Push.
  Check(avfilter_graph_config(graph_.get(), nullptr), path, "configuring the scene detection");
}

bool SceneFilter::Accepts(const AVFrame& frame) const {
  // On false, DetectScenes drains this filter and builds another for the new shape.
  return frame.width == width_ && frame.height == height_ && frame.format == format_;
}

void SceneFilter::Push(const AVFrame& frame) {
  // The write variant takes its own reference and leaves the caller's frame intact, where
  // av_buffersrc_add_frame would take it over.
  Check(av_buffersrc_write_frame(source_, &frame), path_, "scene detection");
}

// A null frame marks the end of the stream. Pull can still return verdicts afterwards, so call it
// until it gives nothing; no Push may follow.
void SceneFilter::Finish() { Check(av_buffersrc_add_frame(source_, nullptr), path_, "scene detection"); }

std::optional<SceneVerdict> SceneFilter::Pull() {
  const int code = av_buffersink_get_frame(sink_, output_.get());
  // Needing more input and having reached the end both give nothing; the caller knows which from
  // whether it has called Finish.
  if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return std::nullopt;
  Check(code, path_, "scene detection");
  SceneVerdict verdict;
  verdict.cut = av_dict_get(output_->metadata, CutKey, nullptr, 0) != nullptr;
  verdict.score = ScoreOf(*output_);
  // Releases the picture so output_ can be filled again. The metadata goes with it, which is why
  // both verdict fields are read first.
  av_frame_unref(output_.get());
  return verdict;
}

}  // namespace cutweave::scenes
