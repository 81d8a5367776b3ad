// Rendering a whole clip into a Y4M stream, with a hook for progress reports.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "host/plugin_interface.h"
#include "tools/common/progress_line.h"
#include "tools/cutweave/frame_pass.h"
#include "tools/cutweave/y4m_writer.h"

namespace cutweave {

// Told of every frame of a clip in order (by the frame pass), streams them as
// Y4M to `path` ("-" for standard output), as WriteClipAsY4m does.
class Y4mClipWriter final : public ServedFrameSink {
 public:
  // `aspect`: the pixel aspect ratio for the header, numerator and
  // denominator (0:0 unknown).
  Y4mClipWriter(std::string path, const VideoInfo& vi, std::pair<int, int> aspect = {0, 0})
      : path_(std::move(path)), vi_(vi), aspect_(aspect) {}

  bool Wants(int) const override { return true; }
  void Take(int n, const VideoFrame& frame) override;
  // Writes the header of a clip that had no frame, and finishes the stream.
  void Finish();

 private:
  void Open();

  std::string path_;
  VideoInfo vi_;
  std::pair<int, int> aspect_;
  std::optional<Y4mWriter> writer_;
};

// Requests frames 0 to num_frames - 1 of `clip` in order and streams them as
// Y4M to `path` ("-" for standard output). A file is replaced only once the
// whole stream is written (see OutputFile); standard output is begun only
// once the first frame has been served. `progress` hears of every frame
// written and of the end. Throws OutputFileError for a write failure and
// CommandError for a frame-size failure; the clip's own errors pass unchanged.
void WriteClipAsY4m(const PClip& clip, IScriptEnvironment& env, const std::string& path, Progress* progress);

}  // namespace cutweave
