// A plug-in module built against the interface alone, loaded and run through the runtime.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/live_counts.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"

namespace cutweave {
namespace {

// Loads a real module into an environment and calls the functions it registers, by name, with
// values and clips of the host. The fixture loads the stub module before each test, so the calls
// depend on that load having worked. Results, exceptions and frames are followed back across the
// module boundary, and modules that cannot be used must leave a readable error. This helper turns
// the outcome of a load into text, copying the message out before the exception ends.
std::string LoadError(ScriptEnvironment& env, const char* path) {
  try {
    env.LoadPlugin(path);
  } catch (const AvisynthError& error) {
    return error.msg;
  }
  return "loaded";
}

class PluginModule : public ::testing::Test {
 protected:
  // A failed assertion in SetUp makes GoogleTest skip the test body, so no test calls functions
  // that were never registered.
  void SetUp() override { ASSERT_STREQ(env_.LoadPlugin(STUB_PLUGIN_PATH), "Stub plugin"); }
  ScriptEnvironment env_;
};

TEST_F(PluginModule, RegistersItsFunctionsWithTheirSignatures) {
  for (const char* name : {"StubEcho", "StubThrow", "StubError", "StubInvertLuma"}) EXPECT_TRUE(env_.FunctionExists(name));
  const PClip clip = MakePatternClip({}, 1);
  // A dash marks an optional argument that was left out: here the number, in the next call the
  // label. 640x360 is the default pattern format.
  EXPECT_STREQ(Call(env_, "StubEcho", {"text", clip}, {{"label", "x"}}).AsString(), "s:text c:640x360 - s:x");
  EXPECT_STREQ(Call(env_, "StubEcho", {"text", clip, 3}).AsString(), "s:text c:640x360 i:3 -");
  try {
    Call(env_, "StubEcho", {"text"});
    FAIL() << "a call without its clip was run";
  } catch (const AvisynthError& error) {
    EXPECT_STREQ(error.msg, "StubEcho: argument 2 (a clip) is required but missing.");
  }
}

TEST_F(PluginModule, ItsErrorsReachTheCaller) {
  try {
    Call(env_, "StubThrow", {"out of range"});
    FAIL() << "nothing was thrown";
  } catch (const std::runtime_error& error) {
    // The module's own exception arrives with its type and text unchanged, not turned into an
    // AvisynthError.
    EXPECT_STREQ(error.what(), "out of range");
  }
  try {
    Call(env_, "StubError", {7});
    FAIL() << "nothing was thrown";
  } catch (const AvisynthError& error) {
    EXPECT_STREQ(error.msg, "StubError was asked to fail with 7.");
  }
}

TEST_F(PluginModule, ItsFilterServesFramesOfHostClips) {
  {
    // The inner block releases the clips and frames before the counts below are read.
    const PClip source = MakePatternClip({32, 18, VideoInfo::CS_YV12, 25, 1, 10}, 1);
    const PClip inverted = Call(env_, "StubInvertLuma", {source}).AsClip();
    ASSERT_TRUE(inverted);
    EXPECT_EQ(inverted->GetVideoInfo().num_frames, 10);
    const PVideoFrame in = source->GetFrame(6, &env_);
    const PVideoFrame out = inverted->GetFrame(6, &env_);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(out->GetReadPtr(PLANAR_Y)[x], 255 - in->GetReadPtr(PLANAR_Y)[x]);
  }
  EXPECT_EQ(LiveClipCount(), 0);
  EXPECT_EQ(LiveFrameCount(), 0);
}

TEST(PluginLoading, RefusesModulesItCannotUseByPath) {
  ScriptEnvironment env;
  EXPECT_EQ(LoadError(env, NO_ENTRY_MODULE_PATH),
            std::string("The plug-in module \"") + NO_ENTRY_MODULE_PATH + "\" has no entry AvisynthPluginInit2.");
  // The slash makes the loader take the name as a path instead of searching the library
  // directories.
  EXPECT_EQ(LoadError(env, "./no-such-module.so"),
            "Cannot load the plug-in module \"./no-such-module.so\": cannot open shared object file: No such file or "
            "directory.");
  EXPECT_FALSE(env.FunctionExists("StubEcho"));
}

}  // namespace
}  // namespace cutweave
