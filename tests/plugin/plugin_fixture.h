// The plug-in tests' fixture: a scratch directory, a runtime with the module loaded, and the leak check.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "cutweave/report.h"
#include "host/live_counts.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/support/exception_message.h"
#include "tests/support/scratch_directory.h"

namespace cutweave::testing {

// Every test runs in a directory of its own, since the report lands in the
// current one, and ends with every clip and frame released.
class CutweaveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_STREQ(env_.LoadPlugin(CUTWEAVE_MODULE_PATH), "Cutweave plugin"); }
  void TearDown() override {
    EXPECT_EQ(LiveClipCount(), 0) << "clips outlived the test";
    EXPECT_EQ(LiveFrameCount(), 0) << "frames outlived the test";
  }

  // Calls Cutweave with two scene-list files, two clips and named costs.
  PClip Cutweave(const char* firstFile, const char* secondFile, const PClip& first, const PClip& second,
                 std::initializer_list<NamedArgument> named = {}) {
    return Call(env_, "Cutweave", {firstFile, secondFile, first, second}, named).AsClip();
  }

  ScratchDirectory scratch_;
  ScriptEnvironment env_;
};

// The report in the current directory, empty when there is none.
inline std::string ReadReport() { return ReadWholeFile(ReportFileName); }

// A YV12 pattern clip of `width` x `height` with the given id.
inline PClip Pattern(int id, int width = 64, int height = 48, int pixelType = VideoInfo::CS_YV12) {
  return MakePatternClip(PatternFormat{.width = width, .height = height, .pixel_type = pixelType}, id);
}

// The stamp of a frame: which pattern clip made it and as which frame; a
// blank frame reads as {0, 0}.
inline std::optional<FrameStamp> StampOf(const PVideoFrame& frame) {
  return ReadFrameStamp(std::span<const BYTE>(frame->GetReadPtr(), static_cast<std::size_t>(frame->GetRowSize())));
}


}  // namespace cutweave::testing
