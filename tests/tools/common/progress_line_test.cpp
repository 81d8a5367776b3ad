// The progress line: throttled redraws with rate and time left, estimated totals, the wipe, and terminals only.
#include "tools/common/progress_line.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace cutweave {
namespace {

// Runs `draw` with a line on a temporary file and returns what it wrote.
template <class Draw>
std::string Drawn(ProgressLine::Style style, Draw draw) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  {
    ProgressLine line(file, std::move(style));
    draw(line);
  }
  std::rewind(file);
  std::string text(1000, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

// A clock on which `step` passes between one look and the next.
ProgressLine::Clock Stepping(std::chrono::seconds step) {
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  return [now, step] { return *now += step; };
}

TEST(ProgressLine, RewritesOneLineAtMostOnceAnIntervalWithRateAndTimeLeftAndWipesIt) {
  const std::string text = Drawn({.tool = "cutweave", .action = "writing frame",
                                  .interval = std::chrono::milliseconds(3000), .clock = Stepping(std::chrono::seconds(2))},
                                 [](ProgressLine& line) {
                                   line.Update(10, 2000);    // 10 frames in 2 s
                                   line.Update(11, 2000);    // too soon: not shown
                                   line.Update(60, 2000);    // 60 frames in 6 s
                                   line.Update(2000, 2000);  // the last frame is always shown
                                   line.Finished();
                                   line.Finished();  // once wiped, nothing more
                                 });
  EXPECT_EQ(text,
            "\rcutweave: writing frame 10 of 2000 (0%), 5.0 frames/s, 6:38 left\x1b[K"
            "\rcutweave: writing frame 60 of 2000 (3%), 10.0 frames/s, 3:14 left\x1b[K"
            "\rcutweave: writing frame 2000 of 2000 (100%), 250.0 frames/s, 0:00 left\x1b[K"
            "\r\x1b[K");
}

TEST(ProgressLine, ShowsHoursForALongWayToGo) {
  const std::string text = Drawn({.tool = "cutweave", .action = "writing frame",
                                  .interval = std::chrono::milliseconds(0), .clock = Stepping(std::chrono::seconds(10))},
                                 [](ProgressLine& line) { line.Update(1, 400); });  // 10 s a frame, 399 to go
  EXPECT_EQ(text, "\rcutweave: writing frame 1 of 400 (0%), 0.1 frames/s, 1:06:30 left\x1b[K\r\x1b[K");
}

// A header's frame count is a guess that a file may pass; past it, and when
// there is none, only the count and the rate are shown.
TEST(ProgressLine, TellsAnEstimatedTotalAsSuchAndDropsItOncePassed) {
  const std::string text =
      Drawn({.tool = "cutweave-scenes", .action = "decoding frame", .estimatedTotal = true,
             .interval = std::chrono::milliseconds(0), .clock = Stepping(std::chrono::seconds(1))},
            [](ProgressLine& line) {
              line.Update(10, 100);
              line.Update(120, 100);
              line.Update(130, 0);
            });
  EXPECT_EQ(text,
            "\rcutweave-scenes: decoding frame 10 of about 100 (10%), 10.0 frames/s, 0:09 left\x1b[K"
            "\rcutweave-scenes: decoding frame 120, 60.0 frames/s\x1b[K"
            "\rcutweave-scenes: decoding frame 130, 43.3 frames/s\x1b[K"
            "\r\x1b[K");
}

TEST(ProgressLine, IsMadeForTerminalsOnlyAndWhenWanted) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TerminalProgressLine(file, {.tool = "cutweave", .action = "writing frame"}), nullptr);
  EXPECT_EQ(LineWipe(file), "");
  std::fclose(file);

  int controller = -1;
  int terminalSide = -1;
  ASSERT_EQ(openpty(&controller, &terminalSide, nullptr, nullptr, nullptr), 0);
  std::FILE* terminal = fdopen(terminalSide, "w");
  ASSERT_NE(terminal, nullptr);
  EXPECT_NE(TerminalProgressLine(terminal, {.tool = "cutweave", .action = "writing frame"}), nullptr);
  EXPECT_EQ(TerminalProgressLine(terminal, {.tool = "cutweave", .action = "writing frame"}, false), nullptr);
  EXPECT_EQ(LineWipe(terminal), "\r\x1b[K");
  std::fclose(terminal);
  ::close(controller);
}

TEST(ProgressScope, FinishesTheProgressHoweverTheScopeIsLeft) {
  struct Counting final : Progress {
    void Update(std::int64_t, std::int64_t) override { ++updates; }
    void Finished() override { ++finished; }
    int updates = 0;
    int finished = 0;
  } counting;
  try {
    const ProgressScope scope(&counting);
    scope.Update(1, 2);
    throw std::runtime_error("the work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(counting.updates, 1);
  EXPECT_EQ(counting.finished, 1);
  const ProgressScope nothing(nullptr);
  nothing.Update(1, 2);
}

}  // namespace
}  // namespace cutweave
