// The terminal progress line: throttled updates and a clean wipe at the end.
#include "tools/cutweave/progress_line.h"

namespace cutweave {

ProgressLine::ProgressLine(std::FILE* terminal, std::chrono::milliseconds interval)
    : out(terminal), minimumInterval(interval) {}

void ProgressLine::FramesWritten(int written, int total) {
  const auto now = std::chrono::steady_clock::now();
  if (shown && now - lastShown < minimumInterval && written != total) return;
  const long long percent = total > 0 ? static_cast<long long>(written) * 100 / total : 100;
  std::fprintf(out, "\rcutweave: writing frame %d of %d (%lld%%)", written, total, percent);
  std::fflush(out);
  lastShown = now;
  shown = true;
}

void ProgressLine::Finished() {
  if (!shown) return;
  // Carriage return, erase to the end of the line: the summary takes its place.
  std::fputs("\r\x1b[K", out);
  std::fflush(out);
  shown = false;
}

}  // namespace cutweave
