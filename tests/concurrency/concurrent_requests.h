// Many threads asking one clip for frames at once, checked against one thread asking alone.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/pattern_clip.h"
#include "host/plugin_interface.h"

namespace cutweave::testing {

// What a request gave: the frame's stamp, or nothing for a frame too narrow
// to carry one, and the frame object itself (kept only as an address for
// comparison, never followed after the frame is released).
struct RequestResult {
  std::optional<FrameStamp> stamp;
  const VideoFrame* frame = nullptr;
};

// Figures of one concurrent run.
struct ConcurrentFigures {
  std::int64_t requests = 0;    // requests made by all threads together
  std::int64_t mismatches = 0;  // results that differed from the single-threaded one
};

// `threads` threads each ask `clip` for `requestsPerThread` frames drawn at
// random (seeded per thread) from [lowest, highest], all starting together.
// Every result is compared with the result of the same request made
// beforehand on this thread alone: same stamp, and the same frame object
// wherever the single-threaded request got `sharedFrame` (the clip's one
// shared frame, such as a blank frame; null for none).
ConcurrentFigures RequestConcurrently(const PClip& clip, IScriptEnvironment& env, int threads,
                                      int requestsPerThread, int lowest, int highest,
                                      const VideoFrame* sharedFrame);

}  // namespace cutweave::testing
