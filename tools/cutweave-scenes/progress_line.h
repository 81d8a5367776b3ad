// The progress line that detect keeps up to date while it decodes, on a terminal only.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace cutweave::scenes {

class ProgressLine {
 public:
  // Draws on `stream` only when it is a terminal; elsewhere every call does nothing.
  explicit ProgressLine(std::FILE* stream);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  // Ends the line when one was drawn.
  ~ProgressLine();

  // Redraws the line, at most a few times a second; `expected` 0 means unknown.
  void Update(std::int64_t decoded, std::int64_t expected);

  // Replaces the line with the outcome: the frames decoded and the scenes found.
  void Finish(std::int64_t decoded, std::size_t scenes);

 private:
  std::FILE* stream_;                                // null when not a terminal
  std::chrono::steady_clock::time_point nextDraw_;   // no redraw before this
  bool drawn_ = false;                               // whether a line stands to be ended
};

}  // namespace cutweave::scenes
