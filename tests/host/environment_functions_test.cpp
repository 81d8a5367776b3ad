// The environment's functions beyond loading and calling: texts, variables, frames, shutdown and the refused ones.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "host/live_counts.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/support/exception_message.h"

namespace cutweave {
namespace {

// As a module passes its own variadic arguments on to VSprintf.
char* Forward(IScriptEnvironment& env, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The arguments travel as a va_list, so this call reaches VSprintf itself and not the variadic
  // Sprintf.
  char* text = env.VSprintf(format, args);
  va_end(args);
  return text;
}

using testing::MessageOf;

class EnvironmentFunctions : public ::testing::Test {
 protected:
  // GoogleTest runs TearDown after the test body's locals are gone but before the fixture's
  // members are destroyed. A clip still held by a variable in env_ therefore counts here, and a
  // test has to overwrite such a variable before it ends.
  void TearDown() override {
    EXPECT_EQ(LiveClipCount(), 0);
    EXPECT_EQ(LiveFrameCount(), 0);
  }
  ScriptEnvironment env_;
};

TEST_F(EnvironmentFunctions, FormattedTextsOutliveTheirCall) {
  EXPECT_STREQ(env_.Sprintf("%s %d %.1f", "frame", 42, 2.5), "frame 42 2.5");
  EXPECT_STREQ(Forward(env_, "%05d|%s", 7, "x"), "00007|x");
  EXPECT_EQ(env_.GetCPUFlags(), 0);
}

TEST_F(EnvironmentFunctions, VariablesKeepTheirValuesByScope) {
  std::string text = "temporary";
  EXPECT_TRUE(env_.SetVar("name", text.c_str()));
  // Overwrites the characters in place at the same length. Had SetVar kept the caller's pointer,
  // the next line would read question marks.
  text.assign(text.size(), '?');
  EXPECT_STREQ(env_.GetVar("NAME").AsString(), "temporary");  // copied, found without regard to case
  EXPECT_TRUE(env_.SetGlobalVar("count", 3));
  EXPECT_FALSE(env_.SetGlobalVar("count", 4));  // not new
  env_.PushContext();
  // True because the name is new in the pushed scope, although the outer scope has one too. The
  // outer text is hidden, not replaced, and shows again after the pop.
  EXPECT_TRUE(env_.SetVar("name", 1.5f));
  EXPECT_EQ(env_.GetVar("name").AsFloat(), 1.5f);
  // The refused-looking second SetGlobalVar did store its value: false only says that the name
  // existed already. The global is visible from the pushed scope as well.
  EXPECT_EQ(env_.GetVar("count").AsInt(), 4);
  env_.PopContext();
  env_.PopContext();  // never past the first scope
  EXPECT_STREQ(env_.GetVar("name").AsString(), "temporary");
  EXPECT_THROW(env_.GetVar("missing"), IScriptEnvironment::NotFound);
  const AVSValue elements[] = {1, 2};
  EXPECT_EQ(MessageOf<AvisynthError>([&] { env_.SetVar("list", AVSValue(elements, 2)); }),
            "The variable \"list\" cannot hold an array in this host.");
  {
    EXPECT_TRUE(env_.SetVar("clip", MakePatternClip({}, 1)));
    EXPECT_EQ(LiveClipCount(), 1);  // the variable holds it
  }
  // Storing another type in the variable must release the clip at once, while the environment is
  // still alive.
  env_.SetVar("clip", 0);
  EXPECT_EQ(LiveClipCount(), 0);
}

TEST_F(EnvironmentFunctions, MakeWritableCopiesASharedFrameAndBitBltCopiesRows) {
  const PClip clip = MakePatternClip({.width = 32, .height = 16}, 3);
  PVideoFrame frame = clip->GetFrame(5, &env_);
  EXPECT_FALSE(env_.MakeWritable(&frame));  // already the only reference
  // The second reference is what makes the next MakeWritable copy: frame then points to a new
  // buffer, and shared keeps the old one.
  const PVideoFrame shared = frame;
  ASSERT_TRUE(env_.MakeWritable(&frame));
  EXPECT_NE(frame.get(), shared.get());
  ASSERT_TRUE(frame->IsWritable());
  for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
    // Equal pitches are needed by the comparison below, which runs over pitch times height bytes
    // in one go, row padding included.
    EXPECT_EQ(frame->GetPitch(plane), shared->GetPitch(plane));
    EXPECT_EQ(std::memcmp(frame->GetReadPtr(plane), shared->GetReadPtr(plane),
                          static_cast<std::size_t>(shared->GetPitch(plane) * shared->GetHeight(plane))),
              0);
  }
  BYTE rows[3][8] = {};
  const BYTE source[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  // The destination pitch of 16 spans two of the 8-byte rows, so the two copied rows land at
  // offsets 0 and 16 and the middle row stays zero. With a row size of 3 and a source pitch of 4,
  // the bytes 4 and 8 are left out.
  env_.BitBlt(&rows[0][0], 16, &source[0][0], 4, 3, 2);
  EXPECT_EQ(std::vector<BYTE>(&rows[0][0], &rows[0][0] + 24),
            (std::vector<BYTE>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 0, 0, 0, 0, 0}));
}

TEST(EnvironmentShutdown, AtExitFunctionsRunLastRegisteredFirst) {
  // Declared outside the block so that it outlives the environment, whose destruction runs the
  // callbacks that write to it.
  std::vector<int> order;
  {
    ScriptEnvironment env;
    env.AtExit([](void* data, IScriptEnvironment*) { static_cast<std::vector<int>*>(data)->push_back(1); }, &order);
    env.AtExit([](void* data, IScriptEnvironment*) { static_cast<std::vector<int>*>(data)->push_back(2); }, &order);
    EXPECT_TRUE(order.empty());
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(EnvironmentFunctions, WhatThisHostDoesNotOfferIsAScriptErrorOrANeutralAnswer) {
  // The version on offer passes silently; an exception here would fail the test.
  env_.CheckVersion(3);
  EXPECT_EQ(MessageOf<AvisynthError>([&] { env_.CheckVersion(6); }),
            "A plug-in asked for interface version 6; this host offers version 3.");
  const PVideoFrame frame = env_.NewVideoFrame(MakePatternClip({}, 1)->GetVideoInfo());
  EXPECT_EQ(MessageOf<AvisynthError>([&] { env_.Subframe(frame, 0, 16, 16, 1); }),
            "Subframe is not offered by this host: its frames never share a buffer.");
  EXPECT_EQ(MessageOf<AvisynthError>([&] { env_.SubframePlanar(frame, 0, 16, 16, 1, 0, 0, 8); }),
            "SubframePlanar is not offered by this host: its frames never share a buffer.");
  EXPECT_EQ(env_.ManageCache(1, nullptr), nullptr);
  EXPECT_EQ(env_.SetMemoryMax(0), 0);
  EXPECT_EQ(env_.SetMemoryMax(512), 512);
  EXPECT_TRUE(env_.PlanarChromaAlignment(IScriptEnvironment::PlanarChromaAlignmentOff));
  EXPECT_FALSE(env_.PlanarChromaAlignment(IScriptEnvironment::PlanarChromaAlignmentTest));
  // An impossible directory is reported by the return value, not by an exception.
  EXPECT_EQ(env_.SetWorkingDir("/no/such/directory"), 1);
  EXPECT_THROW(env_.Invoke("NoSuchFunction", AVSValue()), IScriptEnvironment::NotFound);
}

}  // namespace
}  // namespace cutweave
