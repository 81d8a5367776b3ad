// The frame loop into Y4M: frame order, the progress hook, and no output for a clip that serves nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/output/scratch_directory.h"
#include "tools/cutweave/clip_writing.h"
#include "tools/cutweave/progress_line.h"

namespace cutweave {
namespace {

using testing::ReadWholeFile;
using testing::ScratchDirectory;

struct RecordedProgress final : FrameProgress {
  void FramesWritten(int written, int total) override { reports.emplace_back(written, total); }
  void Finished() override { ++finished; }
  std::vector<std::pair<int, int>> reports;
  int finished = 0;
};

// Serves the frames of a pattern clip, or fails from frame `failAt` on.
class FailingClip final : public GenericVideoFilter {
 public:
  FailingClip(PClip clip, int firstFailure) : GenericVideoFilter(std::move(clip)), failAt(firstFailure) {}
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override {
    if (n >= failAt) env->ThrowError("Frame %d cannot be served.", n);
    return child->GetFrame(n, env);
  }

 private:
  int failAt;
};

TEST(ClipWriting, WritesEveryFrameInOrderAndReportsEach) {
  ScratchDirectory scratch;
  ScriptEnvironment env;
  const PClip clip = MakePatternClip({8, 4, VideoInfo::CS_YV12, 25, 1, 3}, 1);
  RecordedProgress progress;
  WriteClipAsY4m(clip, env, "out.y4m", &progress);
  const std::string bytes = ReadWholeFile("out.y4m");
  const std::size_t headerSize = std::string("YUV4MPEG2 W8 H4 F25:1 Ip A0:0 C420jpeg\n").size();
  const std::size_t frameSize = 6 + 8 * 4 + 2 * 4 * 2;
  ASSERT_EQ(bytes.size(), headerSize + 3 * frameSize);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(bytes[headerSize + static_cast<std::size_t>(n) * frameSize + 6], n);
  EXPECT_EQ(progress.reports, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(progress.finished, 1);
}

TEST(ClipWriting, AClipWithoutFramesGivesAHeaderAlone) {
  ScratchDirectory scratch;
  ScriptEnvironment env;
  WriteClipAsY4m(MakePatternClip({8, 4, VideoInfo::CS_I420, 50, 1, 0}, 1), env, "out.y4m", nullptr);
  EXPECT_EQ(ReadWholeFile("out.y4m"), "YUV4MPEG2 W8 H4 F50:1 Ip A0:0 C420jpeg\n");
}

TEST(ClipWriting, AClipThatServesNothingLeavesNoFileAndAFailureEndsTheProgress) {
  ScratchDirectory scratch;
  ScriptEnvironment env;
  const PClip pattern = MakePatternClip({8, 4, VideoInfo::CS_YV12, 25, 1, 5}, 1);
  for (const int failAt : {0, 2}) {
    RecordedProgress progress;
    try {
      WriteClipAsY4m(new FailingClip(pattern, failAt), env, "out.y4m", &progress);
      ADD_FAILURE() << "the failure did not arrive";
    } catch (const AvisynthError& error) {
      EXPECT_EQ(std::string(error.msg), "Frame " + std::to_string(failAt) + " cannot be served.");
    }
    EXPECT_EQ(std::filesystem::exists("out.y4m"), failAt > 0);
    EXPECT_EQ(progress.reports.size(), static_cast<std::size_t>(failAt));
    EXPECT_EQ(progress.finished, 1);
  }
}

TEST(ProgressLine, RewritesOneLineAtMostOnceAnIntervalWithRateAndTimeLeftAndWipesIt) {
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  // Two seconds pass between one look at the clock and the next.
  std::chrono::steady_clock::time_point now{};
  const auto clock = [&now] { return now += std::chrono::seconds(2); };
  ProgressLine line(terminal, std::chrono::milliseconds(3000), clock);
  line.FramesWritten(10, 2000);    // 10 frames in 2 s
  line.FramesWritten(11, 2000);    // too soon: not shown
  line.FramesWritten(60, 2000);    // 60 frames in 6 s
  line.FramesWritten(2000, 2000);  // the last frame is always shown
  line.Finished();
  std::rewind(terminal);
  std::string text(400, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), terminal));
  std::fclose(terminal);
  EXPECT_EQ(text,
            "\rcutweave: writing frame 10 of 2000 (0%), 5.0 frames/s, 6:38 left\x1b[K"
            "\rcutweave: writing frame 60 of 2000 (3%), 10.0 frames/s, 3:14 left\x1b[K"
            "\rcutweave: writing frame 2000 of 2000 (100%), 250.0 frames/s, 0:00 left\x1b[K"
            "\r\x1b[K");
}

TEST(ProgressLine, ShowsHoursForALongWayToGo) {
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  std::chrono::steady_clock::time_point now{};
  ProgressLine line(terminal, std::chrono::milliseconds(0), [&now] { return now += std::chrono::seconds(10); });
  line.FramesWritten(1, 400);  // 10 s a frame, 399 to go
  std::rewind(terminal);
  std::string text(200, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), terminal));
  std::fclose(terminal);
  EXPECT_EQ(text, "\rcutweave: writing frame 1 of 400 (0%), 0.1 frames/s, 1:06:30 left\x1b[K");
}

}  // namespace
}  // namespace cutweave
