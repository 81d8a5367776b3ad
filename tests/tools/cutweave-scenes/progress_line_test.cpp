// The progress line: drawn on a terminal, silent everywhere else.
#include "tools/cutweave-scenes/progress_line.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace cutweave::scenes {
namespace {

// Everything written so far to the terminal's other end.
std::string Drain(int controller) {
  std::string text;
  char buffer[256];
  // Call this only after the terminal side is closed. On Linux, read then hands over what is
  // buffered and fails, which ends the loop; while the terminal stays open it would block.
  ssize_t got = 0;
  while ((got = read(controller, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

TEST(ProgressLineTest, WritesNothingWhenNotATerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // The inner scope destroys the progress line before the position is checked, so output from
    // its destructor would count too.
    ProgressLine progress(file);
    progress.Update(10, 100);
    progress.Finish(100, 3);
  }
  // ftell includes bytes still in the stream's buffer, so nothing needs flushing first.
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

TEST(ProgressLineTest, DrawsOnATerminalAndEndsTheLine) {
  int controller = -1;
  int terminal = -1;
  ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  std::FILE* stream = fdopen(terminal, "w");
  ASSERT_NE(stream, nullptr);
  {
    ProgressLine progress(stream);
    progress.Update(10, 100);
    progress.Finish(100, 3);
  }
  // Flushes the text and closes the descriptor that fdopen took over, so only the controller is
  // left to close.
  std::fclose(stream);
  const std::string shown = Drain(controller);
  close(controller);
  EXPECT_NE(shown.find("frame 10 of about 100 (10%)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("100 frames, 3 scenes"), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with("\n")) << shown;
}

}  // namespace
}  // namespace cutweave::scenes
