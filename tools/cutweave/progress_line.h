// A progress line on a terminal, rewritten in place while frames are written.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "tools/cutweave/clip_writing.h"

namespace cutweave {

// Shows "cutweave: writing frame N of TOTAL (P%), R frames/s, M:SS left" on
// `terminal`, at most once an `interval` and always for the last frame, and
// wipes it when writing ends. The rate counts from construction; `now` is the
// clock (a test's own, or the steady clock).
class ProgressLine final : public FrameProgress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `action` begins the line, before the frame numbers.
  explicit ProgressLine(std::FILE* terminal, std::chrono::milliseconds interval = std::chrono::milliseconds(100),
                        Clock now = std::chrono::steady_clock::now, std::string action = "writing frame");

  void FramesWritten(int written, int total) override;
  void Finished() override;

 private:
  std::string RateAndTimeLeft(int written, int total, std::chrono::steady_clock::time_point now) const;

  std::FILE* out;
  std::string actionText;
  std::chrono::milliseconds minimumInterval;
  Clock clock;
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point lastShown;
  bool shown = false;
};

}  // namespace cutweave
