// The frame loop shared by every output that is made from served frames.
#include "tools/cutweave/frame_pass.h"

#include <stdexcept>
#include <string>

#include "tools/common/progress_line.h"

namespace cutweave {

void PassComparisonFrames(const PClip& comparison, IScriptEnvironment& env, std::span<ServedFrameSink* const> sinks,
                          Progress* progress) {
  const ProgressScope scope(progress);
  const int total = comparison->GetVideoInfo().num_frames;
  for (int n = 0; n < total; ++n) {
    // Declared inside the loop so that this hold on the frame ends before the next is requested.
    PVideoFrame frame;
    for (ServedFrameSink* sink : sinks) {
      if (!sink->Wants(n)) continue;
      // The first sink that wants the frame causes the request and later ones share it; a frame
      // nobody wants is never rendered.
      if (!frame) {
        frame = comparison->GetFrame(n, &env);
        if (!frame) throw std::runtime_error("The comparison clip gave no frame " + std::to_string(n) + ".");
      }
      sink->Take(n, *frame);
    }
    // Counts skipped frames too, so the last update is total of total.
    scope.Update(n + 1, total);
  }
}

}  // namespace cutweave
