// A failure injected at each step of writing each kind of tool output leaves the old file byte for byte and names it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "support/output_file.h"
#include "tests/support/exception_message.h"
#include "tests/support/failing_file_calls.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/short_description.h"
#include "tools/common/output_target.h"
#include "tools/cutweave/clip_writing.h"

namespace cutweave {
namespace {

using testing::FileCall;

TEST(ToolOutputFailures, LeaveTheOldFileAndNameIt) {
  ScriptEnvironment env;
  const PClip clip = MakePatternClip({64, 36, VideoInfo::CS_YV12, 25, 1, 40}, 1);
  struct Output {
    const char* what;
    const char* file;
    std::function<void()> write;
  };
  const Output outputs[] = {
      {"comparison clip", "out.y4m", [&] { WriteClipAsY4m(clip, env, "out.y4m", nullptr); }},
      {"map, scene list or subtitles", "map.csv", [] { WriteOutput("map.csv", std::string(100000, 'm')); }},
  };
  const struct {
    FileCall call;
    int error;
  } steps[] = {{FileCall::Write, ENOSPC}, {FileCall::Sync, EIO}, {FileCall::Rename, EXDEV}};
  for (const Output& output : outputs) {
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(output.what) + ", call " + std::to_string(static_cast<int>(step.call)));
      testing::ScratchDirectory scratch;
      testing::WriteWholeFile(output.file, "the earlier output\n");
      testing::FailNextFileCall(step.call, step.error, output.file);
      EXPECT_EQ(testing::MessageOf<OutputFileError>(output.write),
                "Cannot write \"" + std::string(output.file) + "\": " + std::strerror(step.error) + ".");
      EXPECT_TRUE(testing::FileCallFailed());
      EXPECT_TRUE(testing::SameBytes(testing::ReadWholeFile(output.file), "the earlier output\n"));
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
    }
  }
}

}  // namespace
}  // namespace cutweave
