// libavfilter's scdet in a filter graph of its own: frames in, frames with their scene-change verdict out.
#pragma once

#include <memory>
#include <optional>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
}

#include "tools/video/ffmpeg_handles.h"

namespace cutweave::scenes {

struct FilterGraphFreer {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
// A filter graph with its filters, freed together on release.
using FilterGraphHandle = std::unique_ptr<AVFilterGraph, FilterGraphFreer>;

// scdet's findings for one frame.
struct SceneVerdict {
  bool cut = false;   // scdet marked the frame as the first of a new scene
  double score = 0;   // scdet's scene score, 0 to 100
};

// buffersrc -> scdet -> buffersink for frames of one size and pixel format.
class SceneFilter {
 public:
  // A graph for frames shaped like `first`; throws ToolError naming `path`
  // when FFmpeg cannot build it.
  SceneFilter(const std::string& path, const AVFrame& first, AVRational timeBase, AVRational aspect,
              double threshold);

  // Whether `frame` has the size and format this graph was built for.
  bool Accepts(const AVFrame& frame) const;

  // Hands `frame` (which stays the caller's) to the graph.
  void Push(const AVFrame& frame);
  // Tells the graph that no frame follows.
  void Finish();
  // The verdict on the next frame that leaves the graph, or nothing when none is ready.
  std::optional<SceneVerdict> Pull();

 private:
  std::string path_;               // for messages
  FilterGraphHandle graph_;        // owns the three filters below
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  int width_ = 0;                  // the frame shape the graph was configured for
  int height_ = 0;
  int format_ = -1;
  video::FrameHandle output_;      // reused for every frame pulled
};

}  // namespace cutweave::scenes
