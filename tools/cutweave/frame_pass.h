// One pass over the comparison clip's frames, each frame requested once and handed to every output that needs it.
#pragma once

#include <span>

#include "host/plugin_interface.h"

namespace cutweave {

class Progress;

// An output fed from served comparison frames: the Y4M stream, the
// thumbnails, the picture samples for the marks, the contact sheet.
class ServedFrameSink {
 public:
  virtual ~ServedFrameSink() = default;
  // Whether the sink needs output frame `n`; asked just before the frame is handed over.
  virtual bool Wants(int n) const = 0;
  virtual void Take(int n, const VideoFrame& frame) = 0;
};

// Requests the output frames of `comparison` in order, each that some sink
// wants exactly once, and hands it to every sink that wants it. `progress`
// hears of every output frame passed and of the end. The clip's errors and
// the sinks' pass unchanged.
void PassComparisonFrames(const PClip& comparison, IScriptEnvironment& env, std::span<ServedFrameSink* const> sinks,
                          Progress* progress);

}  // namespace cutweave
