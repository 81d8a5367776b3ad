// Progress: the interface work reports through, and the one progress line a terminal shows for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cutweave {

// Told how far some work has come.
class Progress {
 public:
  virtual ~Progress() = default;
  // `done` items of `total` are dealt with; a total of 0 or less is unknown.
  virtual void Update(std::int64_t done, std::int64_t total) = 0;
  // The work has ended, done or failed.
  virtual void Finished() = 0;
};

// Tells `progress` (which may be null) of updates, and that the work has
// ended however the scope is left.
class ProgressScope {
 public:
  explicit ProgressScope(Progress* progress) : progress_(progress) {}
  ~ProgressScope() {
    if (progress_ != nullptr) progress_->Finished();
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  void Update(std::int64_t done, std::int64_t total) const {
    if (progress_ != nullptr) progress_->Update(done, total);
  }

 private:
  Progress* progress_;
};

// "TOOL: ACTION N of TOTAL (P%), R frames/s, M:SS left", rewritten in place on a
// terminal at most once an interval (and always for the last item), and
// wiped when the work ends so that the next message takes its place.
class ProgressLine final : public Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Style {
    std::string tool;                 // begins the line: "cutweave"
    std::string action;               // before the numbers: "writing frame"
    bool estimatedTotal = false;      // the total is a guess: "of about TOTAL", and none once passed
    std::chrono::milliseconds interval{100};
    Clock clock = std::chrono::steady_clock::now;  // a test's own, or the steady clock
  };

  // Draws on `terminal`, which the caller has found to be one. The rate
  // counts from construction.
  ProgressLine(std::FILE* terminal, Style style);
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::int64_t done, std::int64_t total) override;
  void Finished() override;

 private:
  std::string RateAndTimeLeft(std::int64_t done, std::int64_t total, std::chrono::steady_clock::time_point now) const;

  std::FILE* out_;
  Style style_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastShown_;
  bool shown_ = false;
};

// A progress line on `stream` when `wanted` and `stream` is a terminal, else null.
std::unique_ptr<ProgressLine> TerminalProgressLine(std::FILE* stream, ProgressLine::Style style, bool wanted = true);

// Whether `stream` is a terminal, where a progress line belongs.
bool IsTerminal(std::FILE* stream);

// What wipes a progress line that `stream` may show, so that a message can
// take its place: "\r\x1b[K" on a terminal, nothing elsewhere.
std::string_view LineWipe(std::FILE* stream);

}  // namespace cutweave
