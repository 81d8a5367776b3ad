// The VapourSynth module aligning by duration: clips' rates, timestamp files, own frame numbers, and its errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cutweave/alignment.h"
#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "tests/support/random_scene_list.h"
#include "tests/support/scratch_directory.h"
#include "tests/vapoursynth/comparison_expectations.h"
#include "tests/vapoursynth/timed_films.h"
#include "tests/vapoursynth/vapoursynth_core.h"

namespace cutweave::testing {
namespace {

using vapoursynth::NodeReference;

// Calls the module's Cutweave function on two stamped clips and compares what comes back with rows
// obtained without the module. A test first writes the scene lists and timestamp files, then calls
// MakeClips, then Cutweave, which passes on whatever first_ and second_ hold and names the lists
// by relative path. One test checks the report text and each output frame against a film's known
// true rows or the library's alignment by frames. The other checks the exact error text of refused
// calls, and that these return no clip and leave no report.
class VapourSynthModuleByTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto error = core_.LoadPlugin(CUTWEAVE_VAPOURSYNTH_MODULE_PATH);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to call a
    // function that was not registered.
    ASSERT_FALSE(error) << *error;
  }

  // Stamped clips 1 and 2 at these rates and lengths.
  void MakeClips(ClipRate firstRate, std::int32_t firstFrames, ClipRate secondRate, std::int32_t secondFrames) {
    // PlannedFrames puts the same ids, 1 and 2, in its expected source stamps, so a module that
    // swapped the clips would fail the frame comparison. Each call replaces the pair of the
    // previous case.
    first_ = core_.StampedClipAtRate(1, firstFrames, firstRate.numerator, firstRate.denominator);
    second_ = core_.StampedClipAtRate(2, secondFrames, secondRate.numerator, secondRate.denominator);
  }

  // cutweave.Cutweave on the clips and "first.txt" and "second.txt"; `timing` adds the optional arguments.
  VapourSynthMap Cutweave(const std::function<void(VapourSynthMap&)>& timing) {
    VapourSynthMap arguments = core_.Arguments();
    arguments.Set("first", first_.get()).Set("second", second_.get());
    arguments.Set("first_scenes", std::string("first.txt")).Set("second_scenes", std::string("second.txt"));
    // The callback is called without a check, so an empty std::function would throw here. A case
    // that adds no timing passes a callback that sets nothing.
    timing(arguments);
    return core_.Invoke("cutweave", "Cutweave", arguments);
  }

  // Members are destroyed in reverse order, so the clip references are released before the core
  // that made them, and the scratch directory goes last.
  ScratchDirectory scratch_;
  VapourSynthCore core_{4};
  NodeReference first_;
  NodeReference second_;
};

// What a call should align to: the film's true rows, or the rows by frames.
enum class Expected { TrueRows, RowsByFrames };

struct ByTimeCase {
  const char* name;
  TimedFilm film;
  // No value means that the argument is left out of the call, which is a case apart from passing
  // 0.
  std::optional<std::int64_t> bytime;
  bool timestampFile;  // the film's timestamp file given as second_timestamps
  Expected expected;
};

// The pulldown pair with the second clip stating a wrong rate, which its v1
// timestamp file mends.
TimedFilm PulldownWithWrongRate() {
  const int removed[] = {5, 17, 29};
  TimedFilm film = PulldownFilm(7, 40, removed);
  // The clip states 25 fps and the file assumes 30000/1001. By the clip's rate frame 100 starts at
  // 4 s, by the file at about 3.337 s, so the true rows come out when the file overrides the clip.
  film.secondRate = {25, 1};
  film.secondTimestamps = "# timestamp format v1\nAssume 30000/1001\n";
  return film;
}

std::vector<ByTimeCase> ByTimeCases() {
  const int removed[] = {5, 17, 29};
  const TimedFilm pulldown = PulldownFilm(7, 40, removed);
  const TimedFilm dropped = DroppedFramesFilm(9, 30);
  // This film gets no true rows, since the case expects the rows by frames. Leaving trueRows empty
  // also turns off the check that alignment by frames does badly, which would make no sense for a
  // pair at one rate.
  TimedFilm oneRate;
  oneRate.firstList = RandomSceneList(31, 80);
  oneRate.secondList = RandomSceneList(32, 90);
  oneRate.firstRate = oneRate.secondRate = {25, 1};
  oneRate.firstFrames = 10000;
  oneRate.secondFrames = 11000;
  return {
      {"23.976 against its 29.97 pulldown, bytime=1", pulldown, 1, false, Expected::TrueRows},
      {"the same pair, bytime=0", pulldown, 0, false, Expected::RowsByFrames},
      {"a v1 timestamp file in place of a wrong rate", PulldownWithWrongRate(), std::nullopt, true,
       Expected::TrueRows},
      {"a variable-rate copy with every third frame dropped, by its v2 file", dropped, std::nullopt, true,
       Expected::TrueRows},
      {"the variable-rate copy without bytime or file", dropped, std::nullopt, false, Expected::RowsByFrames},
      {"one rate on both sides, bytime=1", oneRate, 1, false, Expected::RowsByFrames},
  };
}

TEST_F(VapourSynthModuleByTime, AlignsByRatesOrTimestampFilesAndShowsEachClipsOwnFrames) {
  int framesChecked = 0;
  for (const ByTimeCase& testCase : ByTimeCases()) {
    SCOPED_TRACE(testCase.name);
    const TimedFilm& film = testCase.film;
    WriteWholeFile("first.txt", film.firstList);
    WriteWholeFile("second.txt", film.secondList);
    // Written for each case but named in the call only where timestampFile is set.
    WriteWholeFile("second-times.txt", film.secondTimestamps);
    MakeClips(film.firstRate, film.firstFrames, film.secondRate, film.secondFrames);
    const VapourSynthMap result = Cutweave([&](VapourSynthMap& arguments) {
      if (testCase.bytime) arguments.Set("bytime", *testCase.bytime);
      if (testCase.timestampFile) arguments.Set("second_timestamps", std::string("second-times.txt"));
    });
    ASSERT_FALSE(result.Error()) << *result.Error();

    // Align gets no costs here and the call sets none either, so this also needs the module's
    // default costs to equal the library's.
    const std::vector<AlignmentRow> byFrames = Align(ReadScenes("first.txt"), ReadScenes("second.txt")).rows;
    const std::vector<AlignmentRow>& expected = testCase.expected == Expected::TrueRows ? film.trueRows : byFrames;
    // The call names no report file, so the report is looked for under the module's default name.
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), AlignmentReportText(Pairs(expected)));
    // Guards the test data: if aligning by frames already found half of the true matches, the case
    // could hardly tell the two ways apart. The true rows counted against themselves give the full
    // number; with 41 matches the limit is 41 / 2 = 20, so 19 passes and 20 fails.
    if (testCase.expected == Expected::RowsByFrames && !film.trueRows.empty()) {
      const int trueMatches = TrueMatchesIn(film.trueRows, film.trueRows);
      EXPECT_LT(TrueMatchesIn(byFrames, film.trueRows), trueMatches / 2) << "the pair aligns well by frames too";
    }

    const NodeReference clip = core_.ClipOf(result);
    const std::vector<ShownFrame> planned = PlannedFrames(expected, film.firstFrames, film.secondFrames);
    const VSVideoInfo& info = *core_.Api()->getVideoInfo(clip.get());
    // Must be fatal, because the loop below indexes planned with each output frame number and a
    // longer clip would read past its end.
    ASSERT_EQ(info.numFrames, static_cast<int>(planned.size()));
    // The comparison clip is expected to run at the first clip's rate, even where the second clip
    // has another rate or none.
    EXPECT_EQ(info.fpsNum, film.firstRate.numerator);
    EXPECT_EQ(info.fpsDen, film.firstRate.denominator);
    for (int n = 0; n < info.numFrames; ++n) {
      const auto frame = core_.GetFrame(clip.get(), n);
      ASSERT_TRUE(frame);
      // Stops at the first wrong frame, since one shifted row would otherwise report a failure for
      // each frame after it.
      ASSERT_EQ(ReadShownFrame(frame.get(), core_.Api()), planned[static_cast<std::size_t>(n)]) << "output frame " << n;
      ++framesChecked;
    }
  }
  RecordProperty("frames_checked", framesChecked);
}

// Errors raised when the script is built, each starting with the filter's
// name and naming the clip, file or value at fault; none writes a report.
TEST_F(VapourSynthModuleByTime, BadTimingIsRefusedAtCreation) {
  // 23.976 fps scenes of 100, 120 and 80 frames; the 29.97 fps version lacks the second.
  WriteWholeFile("first.txt", "300 0 100 220\n");
  // At 29.97 fps a scene has 5/4 as many frames as at 23.976: 100 become 125 and 80 become 100,
  // which gives the bounds 0 and 125 and the length 225.
  WriteWholeFile("second.txt", "225 0 125\n");
  WriteWholeFile("film-times.txt", "# timestamp format v1\nAssume 24000/1001\n");
  // Two times cover frames 0 and 1 only, while first.txt has a bound at frame 100.
  WriteWholeFile("short.txt", "# timestamp format v2\n0\n41.708\n");
  WriteWholeFile("headless.txt", "0\n40\n80\n");
  WriteWholeFile("bad-rate.txt", "# timestamp format v1\nAssume fast\n");
  const ClipRate film{24000, 1001};
  const ClipRate tv{30000, 1001};
  // VapourSynth states a variable frame rate as 0/0.
  const ClipRate variable{0, 0};
  // The returned callback copies the two pointers, not the text, so key and value must outlive it.
  // String literals do.
  const auto text = [](const char* key, const char* value) {
    return [=](VapourSynthMap& arguments) { arguments.Set(key, std::string(value)); };
  };
  const auto bytime = [](std::int64_t value) {
    return [=](VapourSynthMap& arguments) { arguments.Set("bytime", value); };
  };
  struct ErrorCase {
    const char* name;
    ClipRate firstRate;
    ClipRate secondRate;
    std::function<void(VapourSynthMap&)> timing;
    std::string message;
  };
  // The second case gives no bytime, so it also shows that one timestamp file is enough to ask for
  // alignment by time. In the last case the bound 125 lies at 125,000,000 s, which is 1.25 * 10^11
  // frames at 1000 fps and far above the 32-bit limit of 2,147,483,647.
  const std::vector<ErrorCase> cases = {
      {"variable-rate first clip without its file", variable, tv, bytime(1),
       "Cutweave: the first clip has no constant frame rate (fpsNum 0), so aligning it by time needs its frame "
       "times: give first_timestamps a Matroska timestamp file (v1 or v2)."},
      {"variable-rate second clip, only the first's file given", film, variable,
       text("first_timestamps", "film-times.txt"),
       "Cutweave: the second clip has no constant frame rate (fpsNum 0), so aligning it by time needs its frame "
       "times: give second_timestamps a Matroska timestamp file (v1 or v2)."},
      {"missing timestamp file", film, tv, text("second_timestamps", "none.txt"),
       "Cutweave: Cannot open the timestamp file \"none.txt\"."},
      {"timestamps short of the list", film, tv, text("first_timestamps", "short.txt"),
       "Cutweave: The timestamps of \"short.txt\" cover frames 0 to 1, but its scene list names frame 100."},
      {"timestamp file without its header", film, tv, text("second_timestamps", "headless.txt"),
       "Cutweave: The timestamp file \"headless.txt\" does not begin with \"# timestamp format v1\" or "
       "\"# timestamp format v2\"."},
      {"timestamp file without a rate", film, tv, text("first_timestamps", "bad-rate.txt"),
       "Cutweave: Line 2 of the timestamp file \"bad-rate.txt\", \"Assume fast\", has no frame rate N, N.DDD or N/D "
       "above zero."},
      {"empty timestamp file name", film, tv, text("first_timestamps", ""),
       "Cutweave: first_timestamps must name a file."},
      {"bytime neither 0 nor 1", film, tv, bytime(2), "Cutweave: bytime 2 must be 0 or 1."},
      {"bytime negative", film, tv, bytime(-1), "Cutweave: bytime -1 must be 0 or 1."},
      // Frames of 11.6 days against frames of a millisecond: the second list's
      // bounds lie 10^11 units and more out.
      {"a bound past 32 bits in the first clip's frames", {1000, 1}, {1, 1000000}, bytime(1),
       "Cutweave: A scene bound of the second clip lies too far from frame 0 to be counted in 32-bit frames."},
  };
  for (const ErrorCase& errorCase : cases) {
    SCOPED_TRACE(errorCase.name);
    MakeClips(errorCase.firstRate, 300, errorCase.secondRate, 225);
    const VapourSynthMap result = Cutweave(errorCase.timing);
    // The whole message is compared. A call that wrongly succeeds shows up as "(no error)" instead
    // of reading an empty optional.
    EXPECT_EQ(result.Error().value_or("(no error)"), errorCase.message);
    EXPECT_FALSE(core_.ClipOf(result)) << "a clip was made despite the error";
  }
  // One check after the loop serves all cases, because a report written by any of them would still
  // be there.
  EXPECT_FALSE(std::filesystem::exists("cutweave.txt")) << "a refused call wrote a report";
}

// A source may state a variable-rate file's mean rate while each frame keeps
// its own duration; by time, such a clip is refused unless its timestamp file
// is given, and the message says which argument takes it and how to write it.
TEST_F(VapourSynthModuleByTime, ARateTheFramesContradictIsRefusedByTime) {
  WriteWholeFile("first.txt", "300 0 100 220\n");
  WriteWholeFile("second.txt", "225 0 125\n");
  WriteWholeFile("first-times.txt", "# timecode format v1\nAssume 24\n");
  const ClipRate honest{24, 1};
  // Frames of 1/20 and 1/30 s in turn: 1/24 s on average, but never a frame's.
  const std::vector<FrameDuration> alternating = {{1, 20}, {1, 30}};
  // Only frame 1 of every 3 departs from the stated 1/30 s, frame 0 agreeing.
  const std::vector<FrameDuration> mostlyRight = {{1, 30}, {1, 15}, {1, 30}};
  struct LyingCase {
    const char* name;
    std::vector<FrameDuration> firstCycle;   // empty: the first clip's frames state no duration
    ClipRate secondRate;
    std::vector<FrameDuration> secondCycle;
    std::function<void(VapourSynthMap&)> timing;
    std::optional<std::string> messageStart;  // nothing: the call succeeds
    const char* advice = "";
  };
  const auto bytime = [](std::int64_t value) {
    return [=](VapourSynthMap& arguments) { arguments.Set("bytime", value); };
  };
  const auto firstFile = [](VapourSynthMap& arguments) {
    arguments.Set("bytime", std::int64_t{1}).Set("first_timestamps", std::string("first-times.txt"));
  };
  const std::vector<LyingCase> cases = {
      {"the first clip's frames alternate around its rate", alternating, honest, {{1, 24}}, bytime(1),
       "Cutweave: the first clip states 24/1 frames a second, but its frame 0 lasts 1/20 s "
       "(_DurationNum/_DurationDen), so its stated rate is not its frames' times and aligning it by time needs them: "
       "give first_timestamps a timestamp file, written for instance by \"vspipe --timecodes first-times.txt "
       "SCRIPT --\" for a SCRIPT whose output is the first clip."},
      {"the second clip departs at frames after its first", {{1, 24}}, {30, 1}, mostlyRight, bytime(1),
       "Cutweave: the second clip states 30/1 frames a second, but its frame ", "give second_timestamps"},
      {"a duration of the same rate in other terms", {{2, 48}}, {30, 1}, {{1001, 30030}}, bytime(1), std::nullopt},
      {"the lying clip with its timestamp file", alternating, honest, {{1, 24}}, firstFile, std::nullopt},
      {"the lying clip aligned by frames", alternating, honest, {{1, 24}}, bytime(0), std::nullopt},
      {"frames stating no duration", {}, honest, {}, bytime(1), std::nullopt},
  };
  for (const LyingCase& lyingCase : cases) {
    SCOPED_TRACE(lyingCase.name);
    first_ = core_.StampedClipWithDurations(1, 300, honest.numerator, honest.denominator, lyingCase.firstCycle);
    second_ = core_.StampedClipWithDurations(2, 225, lyingCase.secondRate.numerator, lyingCase.secondRate.denominator,
                                             lyingCase.secondCycle);
    const VapourSynthMap result = Cutweave(lyingCase.timing);
    if (!lyingCase.messageStart) {
      EXPECT_FALSE(result.Error()) << *result.Error();
      EXPECT_TRUE(core_.ClipOf(result));
      continue;
    }
    const std::string message = result.Error().value_or("(no error)");
    EXPECT_EQ(message.substr(0, lyingCase.messageStart->size()), *lyingCase.messageStart);
    EXPECT_NE(message.find(lyingCase.advice), std::string::npos) << message;
    EXPECT_FALSE(core_.ClipOf(result)) << "a clip was made despite the error";
  }
}

}  // namespace
}  // namespace cutweave::testing
