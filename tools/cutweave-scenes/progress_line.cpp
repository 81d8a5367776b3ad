// Drawing the progress line with carriage returns, rate-limited.
#include "tools/cutweave-scenes/progress_line.h"

#include <unistd.h>

namespace cutweave::scenes {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

}  // namespace

// The terminal test is made once, here: a null stream_ turns later calls into no-ops, and a
// nextDraw_ of now lets the first Update draw at once.
ProgressLine::ProgressLine(std::FILE* stream)
    : stream_(isatty(fileno(stream)) ? stream : nullptr), nextDraw_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
  // drawn_ is set only after a draw, which needs a non-null stream_, so fputc never gets null
  // here.
  if (drawn_) std::fputc('\n', stream_);
}

void ProgressLine::Update(std::int64_t decoded, std::int64_t expected) {
  if (stream_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextDraw_) return;
  nextDraw_ = now + kRedrawInterval;
  // The header's count is an estimate; a file may decode to more frames.
  if (expected > 0 && decoded <= expected) {
    // 50 of 200 frames shows 25%; the closing escape erases what a longer earlier line left
    // behind.
    std::fprintf(stream_, "\rcutweave-scenes: frame %lld of about %lld (%.0f%%)\x1b[K", static_cast<long long>(decoded),
                 static_cast<long long>(expected), 100.0 * static_cast<double>(decoded) / static_cast<double>(expected));
  } else {
    std::fprintf(stream_, "\rcutweave-scenes: frame %lld\x1b[K", static_cast<long long>(decoded));
  }
  // No newline is written, so a line-buffered stream would hold the text back.
  std::fflush(stream_);
  drawn_ = true;
}

void ProgressLine::Finish(std::int64_t decoded, std::size_t scenes) {
  if (stream_ == nullptr) return;
  // Skips the interval test, so the totals appear even right after an Update.
  std::fprintf(stream_, "\rcutweave-scenes: %lld frames, %zu scenes\x1b[K", static_cast<long long>(decoded), scenes);
  drawn_ = true;
}

}  // namespace cutweave::scenes
