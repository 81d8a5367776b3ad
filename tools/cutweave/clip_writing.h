// Rendering a whole clip into a Y4M stream, with a hook for progress reports.
#pragma once

#include <string>

#include "host/plugin_interface.h"

namespace cutweave {

// Told about each frame as it is written.
class FrameProgress {
 public:
  virtual ~FrameProgress() = default;
  // `written` frames of `total` are out.
  virtual void FramesWritten(int written, int total) = 0;
  // Writing has ended, done or failed.
  virtual void Finished() = 0;
};

// Requests frames 0 to num_frames - 1 of `clip` in order and streams them as
// Y4M to `path` ("-" for standard output). The output is created only once
// the first frame has been served, so a clip that cannot serve frames leaves
// no file behind. Throws CommandError for a write or frame-size failure;
// the clip's own errors pass unchanged.
void WriteClipAsY4m(const PClip& clip, IScriptEnvironment& env, const std::string& path, FrameProgress* progress);

}  // namespace cutweave
