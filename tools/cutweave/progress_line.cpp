// The terminal progress line: throttled updates with rate and time left, and a clean wipe at the end.
#include "tools/cutweave/progress_line.h"

#include <cmath>
#include <utility>

namespace cutweave {

ProgressLine::ProgressLine(std::FILE* terminal, std::chrono::milliseconds interval, Clock now, std::string action)
    : out(terminal), actionText(std::move(action)), minimumInterval(interval), clock(std::move(now)), started(clock()) {}

void ProgressLine::FramesWritten(int written, int total) {
  const auto now = clock();
  if (shown && now - lastShown < minimumInterval && written != total) return;
  const long long percent = total > 0 ? static_cast<long long>(written) * 100 / total : 100;
  // Erase to the end of the line: a shorter text must not leave the tail of a longer one.
  std::fprintf(out, "\rcutweave: %s %d of %d (%lld%%)%s\x1b[K", actionText.c_str(), written, total, percent,
               RateAndTimeLeft(written, total, now).c_str());
  std::fflush(out);
  lastShown = now;
  shown = true;
}

std::string ProgressLine::RateAndTimeLeft(int written, int total, std::chrono::steady_clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - started).count();
  if (written <= 0 || seconds <= 0) return "";
  const double rate = written / seconds;
  const double left = written < total ? (total - written) / rate : 0;
  const auto wholeSeconds = static_cast<long long>(std::llround(left));
  char text[96];
  if (wholeSeconds >= 3600) {
    std::snprintf(text, sizeof text, ", %.1f frames/s, %lld:%02lld:%02lld left", rate, wholeSeconds / 3600,
                  wholeSeconds / 60 % 60, wholeSeconds % 60);
  } else {
    std::snprintf(text, sizeof text, ", %.1f frames/s, %lld:%02lld left", rate, wholeSeconds / 60, wholeSeconds % 60);
  }
  return text;
}

void ProgressLine::Finished() {
  if (!shown) return;
  // Carriage return, erase to the end of the line: the summary takes its place.
  std::fputs("\r\x1b[K", out);
  std::fflush(out);
  shown = false;
}

}  // namespace cutweave
