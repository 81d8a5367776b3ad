// The frame loop into Y4M: frame order, the progress hook, and no output for a clip that fails to serve.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/short_description.h"
#include "tools/cutweave/clip_writing.h"

namespace cutweave {
namespace {

using testing::ReadWholeFile;
using testing::ScratchDirectory;

// Writes small pattern clips with WriteClipAsY4m and checks the bytes of the file along with the
// calls made to the progress hook. RecordedProgress keeps those calls in order, so a test can
// compare them with the frames that were served. FailingClip wraps a pattern clip and throws from
// a chosen frame on, which shows what a broken source leaves on disk. The tests use relative
// names, so a ScratchDirectory has to exist before the first file is written.
struct RecordedProgress final : Progress {
  void Update(std::int64_t done, std::int64_t total) override { reports.emplace_back(done, total); }
  void Finished() override { ++finished; }
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  int finished = 0;
};

// Serves the frames of a pattern clip, or fails from frame `failAt_` on.
class FailingClip final : public GenericVideoFilter {
 public:
  FailingClip(PClip clip, int firstFailure) : GenericVideoFilter(std::move(clip)), failAt_(firstFailure) {}
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override {
    // ThrowError leaves by an AvisynthError, so the child is not asked for this frame or a later
    // one.
    if (n >= failAt_) env->ThrowError("Frame %d cannot be served.", n);
    return child->GetFrame(n, env);
  }

 private:
  int failAt_;
};

TEST(ClipWriting, WritesEveryFrameInOrderAndReportsEach) {
  ScratchDirectory scratch;
  ScriptEnvironment env;
  const PClip clip = MakePatternClip({8, 4, VideoInfo::CS_YV12, 25, 1, 3}, 1);
  RecordedProgress progress;
  WriteClipAsY4m(clip, env, "out.y4m", &progress);
  const std::string bytes = ReadWholeFile("out.y4m");
  const std::size_t headerSize = std::string("YUV4MPEG2 W8 H4 F25:1 Ip A0:0 C420jpeg\n").size();
  // Six bytes of "FRAME\n", 8 x 4 luma samples and two chroma planes of 4 x 2 make 54 bytes a
  // frame.
  const std::size_t frameSize = 6 + 8 * 4 + 2 * 4 * 2;
  ASSERT_EQ(bytes.size(), headerSize + 3 * frameSize);
  // The first luma byte after the frame marker equals the frame number for these small numbers, so
  // a swapped or repeated frame shows up here.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(bytes[headerSize + static_cast<std::size_t>(n) * frameSize + 6], n);
  EXPECT_EQ(progress.reports, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(progress.finished, 1);
}

TEST(ClipWriting, AClipWithoutFramesGivesAHeaderAlone) {
  ScratchDirectory scratch;
  ScriptEnvironment env;
  // A null progress hook is allowed, and zero frames still give a complete header.
  WriteClipAsY4m(MakePatternClip({8, 4, VideoInfo::CS_I420, 50, 1, 0}, 1), env, "out.y4m", nullptr);
  EXPECT_EQ(ReadWholeFile("out.y4m"), "YUV4MPEG2 W8 H4 F50:1 Ip A0:0 C420jpeg\n");
}

// Frames already written do not reach the target: an earlier file stays whole.
TEST(ClipWriting, AClipThatFailsToServeLeavesTheOldFileAndAFailureEndsTheProgress) {
  ScratchDirectory scratch;
  testing::WriteWholeFile("out.y4m", "an earlier stream");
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
    EXPECT_TRUE(testing::SameBytes(ReadWholeFile("out.y4m"), "an earlier stream"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(progress.reports.size(), static_cast<std::size_t>(failAt));
    EXPECT_EQ(progress.finished, 1);
  }
}

}  // namespace
}  // namespace cutweave
