// Rendering a whole clip into a Y4M stream, with a hook for progress reports.
#pragma once

#include <string>

#include "host/plugin_interface.h"
#include "tools/common/progress_line.h"

namespace cutweave {

// Requests frames 0 to num_frames - 1 of `clip` in order and streams them as
// Y4M to `path` ("-" for standard output). A file is replaced only once the
// whole stream is written (see OutputFile); standard output is begun only
// once the first frame has been served. `progress` hears of every frame
// written and of the end. Throws OutputFileError for a write failure and
// CommandError for a frame-size failure; the clip's own errors pass unchanged.
void WriteClipAsY4m(const PClip& clip, IScriptEnvironment& env, const std::string& path, Progress* progress);

}  // namespace cutweave
