// The VapourSynth module against the AviSynth plug-in in the project's host: same report bytes, same frames.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/vapoursynth/comparison_expectations.h"
#include "tests/vapoursynth/vapoursynth_core.h"

namespace cutweave::testing {
namespace {

struct AgreementCase {
  const char* name;
  std::string firstList;
  std::string secondList;
  int skipcost;
  int mergecost;
};

// What the AviSynth plug-in's frame n is: a pattern clip's frame, or none for a blank.
std::optional<SourceStamp> AviSynthSource(const PClip& clip, int n, IScriptEnvironment& env) {
  const PVideoFrame frame = clip->GetFrame(n, &env);
  const auto stamp =
      ReadFrameStamp(std::span<const BYTE>(frame->GetReadPtr(), static_cast<std::size_t>(frame->GetRowSize())));
  if (!stamp || stamp->clip == 0) return std::nullopt;
  return SourceStamp{stamp->clip, stamp->frame};
}

TEST(VapourSynthModuleAgreement, ReportBytesAndFramesEqualTheAviSynthPluginsOnTheSameLists) {
  ScratchDirectory scratch;
  VapourSynthCore core(4);
  const auto loadError = core.LoadPlugin(CUTWEAVE_VAPOURSYNTH_MODULE_PATH);
  ASSERT_FALSE(loadError) << *loadError;
  ScriptEnvironment env;
  env.LoadPlugin(CUTWEAVE_AVISYNTH_MODULE_PATH);

  const std::vector<AgreementCase> cases = {
      {"random lists", RandomSceneList(11, 200), RandomSceneList(12, 190), 20, 25},
      {"cheap skips", RandomSceneList(13, 60, 30), RandomSceneList(14, 70, 30), 1, 25},
      {"cheap merges", RandomSceneList(15, 60), RandomSceneList(16, 80, 60), 200, 0},
  };
  // Long enough that no sample lies outside them, where VapourSynth gives the
  // nearest frame and the AviSynth plug-in passes the number on.
  constexpr int SourceFrames = 30000;
  int framesCompared = 0;
  for (const AgreementCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    WriteWholeFile("first.txt", testCase.firstList);
    WriteWholeFile("second.txt", testCase.secondList);

    PClip avisynthClip =
        Call(env, "Cutweave",
             {"first.txt", "second.txt", MakePatternClip(PatternFormat{.width = 64, .height = 32}, 1),
              MakePatternClip(PatternFormat{.width = 64, .height = 32}, 2)},
             {{"skipcost", testCase.skipcost}, {"mergecost", testCase.mergecost}})
            .AsClip();
    const std::string avisynthReport = ReadWholeFile("cutweave.txt");
    ASSERT_FALSE(avisynthReport.empty());

    const auto first = core.StampedClip(1, SourceFrames);
    const auto second = core.StampedClip(2, SourceFrames);
    VapourSynthMap arguments = core.Arguments();
    arguments.Set("first", first.get()).Set("second", second.get());
    arguments.Set("first_scenes", std::string("first.txt")).Set("second_scenes", std::string("second.txt"));
    arguments.Set("skipcost", testCase.skipcost).Set("mergecost", testCase.mergecost);
    arguments.Set("report", std::string("vapoursynth.txt"));
    const VapourSynthMap result = core.Invoke("cutweave", "Cutweave", arguments);
    ASSERT_FALSE(result.Error()) << *result.Error();
    EXPECT_EQ(ReadWholeFile("vapoursynth.txt"), avisynthReport);

    const auto clip = core.ClipOf(result);
    const int frames = core.Api()->getVideoInfo(clip.get())->numFrames;
    ASSERT_EQ(frames, avisynthClip->GetVideoInfo().num_frames);
    for (int n = 0; n < frames; ++n) {
      const auto frame = core.GetFrame(clip.get(), n);
      ASSERT_TRUE(frame);
      ASSERT_EQ(StampOf(frame.get(), core.Api()), AviSynthSource(avisynthClip, n, env)) << "output frame " << n;
      ++framesCompared;
    }
  }
  RecordProperty("frames_compared", framesCompared);
}

}  // namespace
}  // namespace cutweave::testing
