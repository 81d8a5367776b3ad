// The VapourSynth module against the AviSynth plug-in in the project's host: same report bytes, same frames.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/random_scene_list.h"
#include "tests/vapoursynth/comparison_expectations.h"
#include "tests/vapoursynth/timed_films.h"
#include "tests/vapoursynth/vapoursynth_core.h"

namespace cutweave::testing {
namespace {

// Runs the AviSynth plug-in and the VapourSynth module on the same scene lists and on clips
// numbered 1 and 2, and takes the plug-in's result as the reference. In each case the plug-in runs
// first and its cutweave.txt is read into memory; the module then writes its report to
// vapoursynth.txt, and the two texts must be equal. CompareFrames then walks both comparison clips
// and compares source stamps, not pixels. One test varies the skip and merge costs, the other
// aligns by rates or by a timestamp file.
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
  // GetReadPtr and GetRowSize give one row, so the stamp is read from the first row in memory
  // alone. The span points into the frame's buffer, which the local frame keeps alive.
  const auto stamp =
      ReadFrameStamp(std::span<const BYTE>(frame->GetReadPtr(), static_cast<std::size_t>(frame->GetRowSize())));
  // A frame with no readable stamp and one stamped as clip 0 both count as blank.
  if (!stamp || stamp->clip == 0) return std::nullopt;
  return SourceStamp{stamp->clip, stamp->frame};
}

// Compares every frame of the two comparison clips by its source stamp; the
// number of frames compared.
int CompareFrames(const VapourSynthCore& core, VSNode* clip, const PClip& avisynthClip, IScriptEnvironment& env) {
  const int frames = core.Api()->getVideoInfo(clip)->numFrames;
  EXPECT_EQ(frames, avisynthClip->GetVideoInfo().num_frames);
  // The expectation above only records the difference. A fatal assertion cannot be used in a
  // function that returns a value, so this line keeps the loop from asking the shorter clip for
  // frames it lacks.
  if (frames != avisynthClip->GetVideoInfo().num_frames) return 0;
  for (int n = 0; n < frames; ++n) {
    const auto frame = core.GetFrame(clip, n);
    if (!frame) return n;
    // Both sides are optionals: two blanks are equal, and a blank differs from any stamped frame.
    if (StampOf(frame.get(), core.Api()) != AviSynthSource(avisynthClip, n, env)) {
      ADD_FAILURE() << "output frame " << n << " shows another source frame than the AviSynth plug-in's";
      return n;
    }
  }
  return frames;
}

// Both modules loaded, each in its host, in a directory of the test's own.
class VapourSynthModuleAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto loadError = core_.LoadPlugin(CUTWEAVE_VAPOURSYNTH_MODULE_PATH);
    ASSERT_FALSE(loadError) << *loadError;
    env_.LoadPlugin(CUTWEAVE_AVISYNTH_MODULE_PATH);
  }

  ScratchDirectory scratch_;
  VapourSynthCore core_{4};
  ScriptEnvironment env_;
};

TEST_F(VapourSynthModuleAgreement, ReportBytesAndFramesEqualTheAviSynthPluginsOnTheSameLists) {
  // Both modules get these costs explicitly, so their defaults play no part. A skip cost of 1
  // against a merge cost of 25 favours skips, and 200 against 0 favours merges, so the runs are
  // not confined to one balance of costs.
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
        Call(env_, "Cutweave",
             {"first.txt", "second.txt", MakePatternClip(PatternFormat{.width = 64, .height = 32}, 1),
              MakePatternClip(PatternFormat{.width = 64, .height = 32}, 2)},
             {{"skipcost", testCase.skipcost}, {"mergecost", testCase.mergecost}})
            .AsClip();
    const std::string avisynthReport = ReadWholeFile("cutweave.txt");
    // Without this, two modules that both produced an empty report would pass as agreeing.
    ASSERT_FALSE(avisynthReport.empty());

    const auto first = core_.StampedClip(1, SourceFrames);
    const auto second = core_.StampedClip(2, SourceFrames);
    VapourSynthMap arguments = core_.Arguments();
    arguments.Set("first", first.get()).Set("second", second.get());
    arguments.Set("first_scenes", std::string("first.txt")).Set("second_scenes", std::string("second.txt"));
    arguments.Set("skipcost", testCase.skipcost).Set("mergecost", testCase.mergecost);
    // A name of its own keeps this report apart from the plug-in's cutweave.txt, so the comparison
    // below cannot read the plug-in's file twice.
    arguments.Set("report", std::string("vapoursynth.txt"));
    const VapourSynthMap result = core_.Invoke("cutweave", "Cutweave", arguments);
    ASSERT_FALSE(result.Error()) << *result.Error();
    EXPECT_EQ(ReadWholeFile("vapoursynth.txt"), avisynthReport);

    // The reference that ClipOf returns is a temporary. It lives until the end of this statement,
    // so the raw pointer stays valid for the whole comparison.
    framesCompared += CompareFrames(core_, core_.ClipOf(result).get(), avisynthClip, env_);
  }
  RecordProperty("frames_compared", framesCompared);
}

// A pattern clip at `rate`; the AviSynth plug-in's clips always have one, so
// a clip of variable rate, timed by its timestamp file, gets 25 fps.
PClip RatePattern(int id, ClipRate rate) {
  // Numerator and denominator switch together: 24000/1001 stays as it is, while 0/0 becomes 25/1
  // and never 25/0.
  const bool constant = rate.numerator > 0;
  return MakePatternClip(PatternFormat{.width = 64,
                                       .height = 32,
                                       .fps_numerator = static_cast<unsigned>(constant ? rate.numerator : 25),
                                       .fps_denominator = static_cast<unsigned>(constant ? rate.denominator : 1)},
                         id);
}

struct ByTimeAgreementCase {
  const char* name;
  TimedFilm film;
  bool timestampFile;  // the second clip timed by the film's timestamp file, else both by bytime
};

// A pair at rates whose durations do not divide evenly, so that bounds are rounded.
TimedFilm RandomListsAtTwoRates() {
  TimedFilm pair;
  pair.firstList = RandomSceneList(41, 120);
  pair.secondList = RandomSceneList(42, 130, 150);
  // A frame of the second clip rarely starts on a frame of the first: frame 100 at 25 fps starts
  // at 4 s, which is 95.904 frames at 24000/1001. Reports can match only if both modules round
  // such bounds alike.
  pair.firstRate = {24000, 1001};
  pair.secondRate = {25, 1};
  pair.firstFrames = 15000;
  pair.secondFrames = 20000;
  return pair;
}

TEST_F(VapourSynthModuleAgreement, ByTimeTheReportBytesAndFramesEqualTheAviSynthPluginsToo) {
  const int removed[] = {3, 11};
  const std::vector<ByTimeAgreementCase> cases = {
      {"23.976 against its 29.97 pulldown", PulldownFilm(51, 30, removed), false},
      {"a variable-rate copy timed by its v2 file", DroppedFramesFilm(52, 25), true},
      {"random lists at 23.976 and 25", RandomListsAtTwoRates(), false},
  };
  int framesCompared = 0;
  for (const ByTimeAgreementCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const TimedFilm& film = testCase.film;
    WriteWholeFile("first.txt", film.firstList);
    WriteWholeFile("second.txt", film.secondList);
    WriteWholeFile("second-times.txt", film.secondTimestamps);

    // The hosts spell the same choice differently: secondtimestamps and a bool here,
    // second_timestamps and the integer 1 in the VapourSynth call below. Each case sets one of the
    // two arguments, never both.
    const NamedArgument timing = testCase.timestampFile ? NamedArgument{"secondtimestamps", "second-times.txt"}
                                                        : NamedArgument{"bytime", true};
    PClip avisynthClip = Call(env_, "Cutweave",
                              {"first.txt", "second.txt", RatePattern(1, film.firstRate), RatePattern(2, film.secondRate)},
                              {timing})
                             .AsClip();
    const std::string avisynthReport = ReadWholeFile("cutweave.txt");
    ASSERT_FALSE(avisynthReport.empty());

    // These clips take the film's rates unchanged, a variable one included, while RatePattern puts
    // 25 fps in its place for AviSynth. The results can still agree there because the timestamp
    // file times the second clip on both sides.
    const auto first = core_.StampedClipAtRate(1, film.firstFrames, film.firstRate.numerator, film.firstRate.denominator);
    const auto second =
        core_.StampedClipAtRate(2, film.secondFrames, film.secondRate.numerator, film.secondRate.denominator);
    VapourSynthMap arguments = core_.Arguments();
    arguments.Set("first", first.get()).Set("second", second.get());
    arguments.Set("first_scenes", std::string("first.txt")).Set("second_scenes", std::string("second.txt"));
    if (testCase.timestampFile) {
      arguments.Set("second_timestamps", std::string("second-times.txt"));
    } else {
      arguments.Set("bytime", 1);
    }
    arguments.Set("report", std::string("vapoursynth.txt"));
    const VapourSynthMap result = core_.Invoke("cutweave", "Cutweave", arguments);
    // Checked before the report and the clip are used. A failure ends the whole test, so the cases
    // after it do not run.
    ASSERT_FALSE(result.Error()) << *result.Error();
    EXPECT_EQ(ReadWholeFile("vapoursynth.txt"), avisynthReport);
    framesCompared += CompareFrames(core_, core_.ClipOf(result).get(), avisynthClip, env_);
  }
  RecordProperty("frames_compared", framesCompared);
}

}  // namespace
}  // namespace cutweave::testing
