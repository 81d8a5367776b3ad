// The progress line: throttled redraws with rate and time left, and a clean wipe at the end.
#include "tools/common/progress_line.h"

#include <unistd.h>

#include <cmath>
#include <utility>

namespace cutweave {
namespace {

// Carriage return, then erase to the end of the line.
constexpr std::string_view TerminalWipe = "\r\x1b[K";

}  // namespace

// Members are initialised in declaration order: style_ must stay declared before started_, which
// reads the clock from it because the parameter has been moved from by then.
ProgressLine::ProgressLine(std::FILE* terminal, Style style)
    : out_(terminal), style_(std::move(style)), started_(style_.clock()) {}

ProgressLine::~ProgressLine() { Finished(); }

void ProgressLine::Update(std::int64_t done, std::int64_t total) {
  const auto now = style_.clock();
  // The first update draws at once, since lastShown_ means nothing until shown_ is set.
  if (shown_ && now - lastShown_ < style_.interval && done != total) return;
  // An estimate that done has passed counts as unknown, which drops the percentage and the time
  // left; an exact total is kept.
  const bool totalKnown = total > 0 && !(style_.estimatedTotal && done > total);
  std::string text = style_.tool + ": " + style_.action + " " + std::to_string(done);
  if (totalKnown) {
    // The division rounds down: 199 of 200 shows 99%, so 100% waits for the last item.
    text += std::string(style_.estimatedTotal ? " of about " : " of ") + std::to_string(total) + " (" +
            std::to_string(done * 100 / total) + "%)";
  }
  text += RateAndTimeLeft(done, totalKnown ? total : 0, now);
  // Erase to the end of the line: a shorter text must not leave the tail of a longer one.
  std::fprintf(out_, "\r%s\x1b[K", text.c_str());
  // The text has no newline, so a buffered stream could hold it back.
  std::fflush(out_);
  lastShown_ = now;
  shown_ = true;
}

std::string ProgressLine::RateAndTimeLeft(std::int64_t done, std::int64_t total,
                                          std::chrono::steady_clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - started_).count();
  // Leaving here also keeps the divisions by seconds and by rate below from dividing by zero.
  if (done <= 0 || seconds <= 0) return "";
  const double rate = static_cast<double>(done) / seconds;
  char text[96];
  if (total <= 0) {
    std::snprintf(text, sizeof text, ", %.1f frames/s", rate);
    return text;
  }
  // The rate is the average since construction: 300 of 1200 done in 10 s is 30 frames/s, and the
  // other 900 take 30 s, shown as "0:30 left".
  const double left = done < total ? static_cast<double>(total - done) / rate : 0;
  const auto wholeSeconds = static_cast<long long>(std::llround(left));
  // From an hour up the hours get a field: 3725 s shows as 1:02:05.
  if (wholeSeconds >= 3600) {
    std::snprintf(text, sizeof text, ", %.1f frames/s, %lld:%02lld:%02lld left", rate, wholeSeconds / 3600,
                  wholeSeconds / 60 % 60, wholeSeconds % 60);
  } else {
    std::snprintf(text, sizeof text, ", %.1f frames/s, %lld:%02lld left", rate, wholeSeconds / 60, wholeSeconds % 60);
  }
  return text;
}

void ProgressLine::Finished() {
  // A second call, such as the destructor's after an explicit one, must not wipe a message printed
  // since.
  if (!shown_) return;
  std::fputs(TerminalWipe.data(), out_);
  std::fflush(out_);
  shown_ = false;
}

std::unique_ptr<ProgressLine> TerminalProgressLine(std::FILE* stream, ProgressLine::Style style, bool wanted) {
  if (!wanted || !IsTerminal(stream)) return nullptr;
  return std::make_unique<ProgressLine>(stream, std::move(style));
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

std::string_view LineWipe(std::FILE* stream) { return IsTerminal(stream) ? TerminalWipe : std::string_view(); }

}  // namespace cutweave
