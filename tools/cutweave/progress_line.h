// A progress line on a terminal, rewritten in place while frames are written.
#pragma once

#include <chrono>
#include <cstdio>

#include "tools/cutweave/clip_writing.h"

namespace cutweave {

// Shows "cutweave: writing frame N of TOTAL (P%)" on `terminal`, at most
// once an `interval` and always for the last frame, and wipes it when writing ends.
class ProgressLine final : public FrameProgress {
 public:
  explicit ProgressLine(std::FILE* terminal, std::chrono::milliseconds interval = std::chrono::milliseconds(100));

  void FramesWritten(int written, int total) override;
  void Finished() override;

 private:
  std::FILE* out;
  std::chrono::milliseconds minimumInterval;
  std::chrono::steady_clock::time_point lastShown;
  bool shown = false;
};

}  // namespace cutweave
