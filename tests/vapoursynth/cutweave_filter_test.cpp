// The VapourSynth module in a real VapourSynth core: frames, properties, report and errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/vapoursynth/comparison_expectations.h"
#include "tests/vapoursynth/vapoursynth_core.h"

namespace cutweave::testing {
namespace {

using vapoursynth::NodeReference;

// Every test runs in a directory of its own with the module loaded.
class VapourSynthModuleTest : public ::testing::Test {
 protected:
  // A failed assertion here makes GoogleTest skip the test body, so no test goes on to call a
  // plug-in that did not load.
  void SetUp() override {
    const auto error = core_.LoadPlugin(CUTWEAVE_VAPOURSYNTH_MODULE_PATH);
    ASSERT_FALSE(error) << *error;
  }

  // Calls cutweave.Cutweave; `extra` adds optional arguments.
  template <class Extra>
  VapourSynthMap Cutweave(VSNode* first, VSNode* second, const std::string& firstScenes,
                          const std::string& secondScenes, Extra extra) {
    VapourSynthMap arguments = core_.Arguments();
    arguments.Set("first", first).Set("second", second);
    arguments.Set("first_scenes", firstScenes).Set("second_scenes", secondScenes);
    // Runs after the four required arguments are set, so a test can also replace one of them.
    extra(arguments);
    return core_.Invoke("cutweave", "Cutweave", arguments);
  }

  VapourSynthMap Cutweave(VSNode* first, VSNode* second, const std::string& firstScenes,
                          const std::string& secondScenes) {
    return Cutweave(first, second, firstScenes, secondScenes, [](VapourSynthMap&) {});
  }

  // Writes the small lists below and calls Cutweave on them with stamped
  // clips 1 (300 frames) and 2 (250): two matches, then the first list's
  // scene 250...299 alone (frames 16 to 23, a blank second side).
  void WriteSmallLists() {
    // A list gives the total and then the scene starts, so this one holds scenes 0...99, 100...249
    // and 250...299. The second list holds 0...99 and 100...249, which leaves the last scene
    // without a partner.
    WriteWholeFile("first.txt", "300 0 100 250\n");
    WriteWholeFile("second.txt", "250 0 100\n");
  }
  // The two source references are released on return, so the comparison clip has to keep its
  // sources alive through references of its own.
  NodeReference SmallComparison() {
    WriteSmallLists();
    const NodeReference first = core_.StampedClip(1, 300);
    const NodeReference second = core_.StampedClip(2, 250);
    return core_.ClipOf(Cutweave(first.get(), second.get(), "first.txt", "second.txt"));
  }

  const VSAPI* Api() const { return core_.Api(); }

  ScratchDirectory scratch_;
  VapourSynthCore core_{4};
};

// An empty cost means the argument is left out of the call, which is different from passing zero:
// it exercises the filter's default.
struct ComparisonCase {
  const char* name;
  std::string firstList;
  std::string secondList;
  std::optional<std::int32_t> skipcost;
  std::optional<std::int32_t> mergecost;
  int firstFrames;   // the source clips' lengths
  int secondFrames;
};

std::string ExampleList(const char* name) {
  return ReadWholeFile(std::filesystem::path(CUTWEAVE_SOURCE_DIR) / "examples" / name);
}

// Matches, merges and skips (the examples and random lists), costs of zero
// and below, scenes reaching past the clips' ends, and empty scenes, one of
// them at frame 0, whose last sample is frame -1.
std::vector<ComparisonCase> ComparisonCases() {
  // In the fourth case the first list runs to frame 999 but its clip ends at 699, and the second
  // runs to 1199 with a clip ending at 499, so samples beyond those ends must show the nearest
  // frame. In the last case the starts 0, 0, 50, 50 with total 100 make the first and third scenes
  // empty.
  return {
      {"examples", ExampleList("broadcast.txt"), ExampleList("disc.txt"), std::nullopt, std::nullopt, 14720, 14720},
      {"random lists", RandomSceneList(1, 150), RandomSceneList(2, 170), 20, 25, 20000, 20000},
      {"zero and negative costs", RandomSceneList(3, 40), RandomSceneList(4, 45), 0, -5, 5000, 5000},
      {"scenes past the clips' ends", "1000 0 300 600\n", "1200 0 300 650\n", std::nullopt, std::nullopt, 700, 500},
      {"empty scenes", "100 0 0 50 50\n", "100 0 50\n", 3, 4, 100, 100},
  };
}

TEST_F(VapourSynthModuleTest, EveryFrameShowsThePlannedSourceFrameWithItsProperties) {
  int framesChecked = 0;
  for (const ComparisonCase& testCase : ComparisonCases()) {
    SCOPED_TRACE(testCase.name);
    WriteWholeFile("first.txt", testCase.firstList);
    WriteWholeFile("second.txt", testCase.secondList);
    const NodeReference first = core_.StampedClip(1, testCase.firstFrames);
    const NodeReference second = core_.StampedClip(2, testCase.secondFrames);
    const VapourSynthMap result =
        Cutweave(first.get(), second.get(), "first.txt", "second.txt", [&](VapourSynthMap& arguments) {
          // The key is set only when the case names a cost, so the first, fourth and similar cases
          // test a call without it.
          if (testCase.skipcost) arguments.Set("skipcost", *testCase.skipcost);
          if (testCase.mergecost) arguments.Set("mergecost", *testCase.mergecost);
        });
    ASSERT_FALSE(result.Error()) << *result.Error();
    const NodeReference clip = core_.ClipOf(result);

    // The plan has no defaults of its own here: 20 and 25 stand in where the case omits a cost. A
    // changed default in the filter would therefore show up as differing frames or properties.
    const std::vector<ShownFrame> planned =
        PlannedFrames("first.txt", "second.txt", testCase.skipcost.value_or(20), testCase.mergecost.value_or(25),
                      testCase.firstFrames, testCase.secondFrames);
    const VSVideoInfo& info = *Api()->getVideoInfo(clip.get());
    // This must stop the test on a difference, because the loop below indexes planned with every
    // frame number of the clip.
    ASSERT_EQ(info.numFrames, static_cast<int>(planned.size()));
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.fpsNum, 25);
    EXPECT_EQ(info.fpsDen, 1);
    for (int n = 0; n < info.numFrames; ++n) {
      const auto frame = core_.GetFrame(clip.get(), n);
      // GetFrame has already recorded the error text; this assertion only prevents a null frame
      // from being read below.
      ASSERT_TRUE(frame);
      ASSERT_EQ(ReadShownFrame(frame.get(), Api()), planned[static_cast<std::size_t>(n)]) << "output frame " << n;
      ++framesChecked;
    }
  }
  RecordProperty("frames_checked", framesChecked);
}

TEST_F(VapourSynthModuleTest, BlankPositionsShareOneFrameAndSourcePropertiesSurvive) {
  const NodeReference clip = SmallComparison();
  ASSERT_TRUE(clip);
  // Each row takes eight frames, four for the first side and then four for the second. The third
  // row starts at frame 16, so 20 and 23 are the first and last positions of its blank side.
  const auto blankA = core_.GetFrame(clip.get(), 20);
  const auto blankB = core_.GetFrame(clip.get(), 23);
  ASSERT_TRUE(blankA && blankB);
  EXPECT_TRUE(IsBlankFrame(blankA.get(), Api()));
  for (int plane = 0; plane < 3; ++plane) {
    // Addresses are compared, not contents, since two separate blank frames would also hold equal
    // bytes. Both references are still held, so a buffer freed and handed out again cannot pass
    // for a shared one.
    EXPECT_EQ(Api()->getReadPtr(blankA.get(), plane), Api()->getReadPtr(blankB.get(), plane))
        << "plane " << plane << " of two blank positions is not the one shared frame's";
  }
  // Frame 4 opens the second side of the first row and so shows a frame of clip 2. The stamped
  // source runs at 25/1 and writes a _DurationDen of 25 into its frames.
  const auto sourceFrame = core_.GetFrame(clip.get(), 4);
  ASSERT_TRUE(sourceFrame);
  int error = 0;
  EXPECT_EQ(Api()->mapGetInt(Api()->getFramePropertiesRO(sourceFrame.get()), "_DurationDen", 0, &error), 25);
  EXPECT_EQ(error, 0) << "the source frame's own properties were dropped";
  // Parallel mode lets the core ask for several frames of the clip at the same time.
  EXPECT_EQ(Api()->getNodeFilterMode(clip.get()), fmParallel);
}

TEST_F(VapourSynthModuleTest, ComparisonClipOfACutweaveClipKeepsOnlyItsOwnProperties) {
  // A frame shown twice over carries the outer call's row, not the inner one's.
  const NodeReference inner = SmallComparison();
  ASSERT_TRUE(inner);
  WriteWholeFile("outer-first.txt", "18 0 8\n");
  WriteWholeFile("outer-second.txt", "8 0\n");
  // The inner clip has 24 frames and serves as both sources. Scene 0...7 matches itself in outer
  // row 0, and scene 8...17 stands alone in outer row 1, which begins at outer frame 8.
  const NodeReference outer = core_.ClipOf(Cutweave(inner.get(), inner.get(), "outer-first.txt", "outer-second.txt"));
  ASSERT_TRUE(outer);
  // Outer frame 3 is inner frame 7, the last second-side sample of the
  // inner first row; outer frame 8 is inner frame 8, a frame of the inner
  // second row (a match, with a shift), shown in an outer row of the first
  // list alone, which has no shift.
  ShownFrame shown = ReadShownFrame(core_.GetFrame(outer.get(), 3).get(), Api());
  // The stamp names the original source, frame 99 of clip 2, while the frame property is 7, the
  // position within the inner clip. The side is first although the inner clip showed this frame on
  // its second side.
  EXPECT_EQ(shown, (ShownFrame{SourceStamp{2, 99}, false, 0, "match", "first", 0, 7, 0}));
  shown = ReadShownFrame(core_.GetFrame(outer.get(), 8).get(), Api());
  // The inner frame brought a shift property with it. Reading none here proves that the outer call
  // removed it and did not merely overwrite the properties it sets itself.
  EXPECT_EQ(shown, (ShownFrame{SourceStamp{1, 100}, false, 1, "first-only", "first", 20, 8, std::nullopt}));
}

TEST_F(VapourSynthModuleTest, ReportGoesToTheNamedFileOrToCutweaveTxt) {
  WriteSmallLists();
  // Scene ends are exclusive in the lists but inclusive in the report, so 0 to 100 prints as
  // 0...99. A scene without a partner leaves the second range and the last column empty but keeps
  // both tabs.
  const std::string expected = "0...99\t0...99\t0\n100...249\t100...249\t0\n250...299\t\t\n";
  const NodeReference first = core_.StampedClip(1, 300);
  const NodeReference second = core_.StampedClip(2, 250);

  ASSERT_FALSE(Cutweave(first.get(), second.get(), "first.txt", "second.txt").Error());
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), expected);

  // The folder has to exist beforehand: the filter reports an error for a missing one, as the
  // refused calls below show.
  std::filesystem::create_directory("reports");
  // The expected report is 50 bytes long, so writing over these 500 without truncating would leave
  // 450 of them behind.
  WriteWholeFile("reports/named.txt", std::string(500, 'x'));
  ASSERT_FALSE(Cutweave(first.get(), second.get(), "first.txt", "second.txt", [](VapourSynthMap& arguments) {
                 arguments.Set("report", std::string("reports/named.txt"));
               }).Error());
  EXPECT_EQ(ReadWholeFile("reports/named.txt"), expected) << "the earlier, longer content was not replaced whole";
}

// Errors raised when the script is built, each starting with the filter's name.
TEST_F(VapourSynthModuleTest, BadCallsAreRefusedAtCreationWithAMessageNamingTheFault) {
  // Both lists are valid, so each case below fails only through the one thing it changes.
  WriteSmallLists();
  WriteWholeFile("headless.txt", "x\n");
  // One faulty call: the formats and the second width shape the stamped clips, the names choose
  // the lists, and extra adds arguments. The message is compared whole, so a change of wording in
  // the filter must be repeated here.
  struct ErrorCase {
    const char* name;
    int firstFormat;
    int secondFormat;
    int secondWidth;
    std::string firstScenes;
    std::string secondScenes;
    std::function<void(VapourSynthMap&)> extra;
    std::string message;
  };
  const auto none = [](VapourSynthMap&) {};
  // The two cost cases lie one step outside the 32-bit range: 2147483648 is the maximum plus one,
  // and -2147483649 is the minimum less one. They are passed as 64-bit values, so they reach the
  // filter unwrapped.
  const std::vector<ErrorCase> cases = {
      {"RGB first clip", pfRGB24, pfRGB24, 64, "first.txt", "second.txt", none,
       "Cutweave: the first clip must be YUV 4:2:0 8-bit (YUV420P8) of one size, not RGB24 64x32."},
      {"10-bit first clip", pfYUV420P10, pfYUV420P10, 64, "first.txt", "second.txt", none,
       "Cutweave: the first clip must be YUV 4:2:0 8-bit (YUV420P8) of one size, not YUV420P10 64x32."},
      {"4:4:4 first clip", pfYUV444P8, pfYUV420P8, 64, "first.txt", "second.txt", none,
       "Cutweave: the first clip must be YUV 4:2:0 8-bit (YUV420P8) of one size, not YUV444P8 64x32."},
      {"second clip of another format", pfYUV420P8, pfGray8, 64, "first.txt", "second.txt", none,
       "Cutweave: the second clip must have the first clip's format and size (YUV420P8 64x32), not Gray8 64x32; "
       "resize or convert it first."},
      {"second clip of another size", pfYUV420P8, pfYUV420P8, 48, "first.txt", "second.txt", none,
       "Cutweave: the second clip must have the first clip's format and size (YUV420P8 64x32), not YUV420P8 48x32; "
       "resize or convert it first."},
      {"missing first list", pfYUV420P8, pfYUV420P8, 64, "missing.txt", "second.txt", none,
       "Cutweave: cannot open scene list \"missing.txt\"."},
      {"second list without its header", pfYUV420P8, pfYUV420P8, 64, "first.txt", "headless.txt", none,
       "Cutweave: scene list \"headless.txt\" does not begin with a frame count and a first scene start."},
      {"skipcost past 32 bits", pfYUV420P8, pfYUV420P8, 64, "first.txt", "second.txt",
       [](VapourSynthMap& arguments) { arguments.Set("skipcost", std::int64_t{1} << 31); },
       "Cutweave: skipcost 2147483648 is outside the range of 32-bit integers."},
      {"mergecost below 32 bits", pfYUV420P8, pfYUV420P8, 64, "first.txt", "second.txt",
       [](VapourSynthMap& arguments) { arguments.Set("mergecost", -(std::int64_t{1} << 31) - 1); },
       "Cutweave: mergecost -2147483649 is outside the range of 32-bit integers."},
      {"report in a missing folder", pfYUV420P8, pfYUV420P8, 64, "first.txt", "second.txt",
       [](VapourSynthMap& arguments) { arguments.Set("report", std::string("no/such/folder/r.txt")); },
       "Cutweave: Cannot write \"no/such/folder/r.txt\": No such file or directory."},
      {"empty report name", pfYUV420P8, pfYUV420P8, 64, "first.txt", "second.txt",
       [](VapourSynthMap& arguments) { arguments.Set("report", std::string()); },
       "Cutweave: report must name a file."},
  };
  for (const ErrorCase& errorCase : cases) {
    SCOPED_TRACE(errorCase.name);
    const NodeReference first = core_.StampedClip(1, 300, errorCase.firstFormat);
    const NodeReference second = core_.StampedClip(2, 200, errorCase.secondFormat, errorCase.secondWidth);
    const VapourSynthMap result =
        Cutweave(first.get(), second.get(), errorCase.firstScenes, errorCase.secondScenes, errorCase.extra);
    // A call that wrongly succeeds has no error, and the substitute text makes that a readable
    // mismatch instead of an access to an empty optional.
    EXPECT_EQ(result.Error().value_or("(no error)"), errorCase.message);
    EXPECT_FALSE(core_.ClipOf(result)) << "a clip was made despite the error";
  }
  // Checked once after the loop, since all cases share one scratch directory and a report left by
  // any of them would still be there.
  EXPECT_FALSE(std::filesystem::exists("cutweave.txt")) << "a refused call wrote a report";
}

// The report replaces its file: named as one of the files the call reads,
// directly or through a link, it is refused before anything is written.
TEST_F(VapourSynthModuleTest, ReportThatIsAnInputIsRefusedAndTheInputKept) {
  WriteSmallLists();
  WriteWholeFile("times.txt", "# timestamp format v2\n0\n40\n");
  std::filesystem::create_symlink("second.txt", "link.txt");
  const NodeReference first = core_.StampedClip(1, 300);
  const NodeReference second = core_.StampedClip(2, 250);
  struct Case {
    std::string report;
    bool timestamps;
    std::string message;
  };
  for (const Case& c : {
           Case{"first.txt", false,
                "Cutweave: report \"first.txt\" is the same file as first_scenes \"first.txt\", which the run would "
                "overwrite."},
           Case{"link.txt", false,
                "Cutweave: report \"link.txt\" is the same file as second_scenes \"second.txt\", which the run "
                "would overwrite."},
           Case{"./times.txt", true,
                "Cutweave: report \"./times.txt\" is the same file as first_timestamps \"times.txt\", which the "
                "run would overwrite."},
       }) {
    SCOPED_TRACE(c.report);
    const VapourSynthMap result =
        Cutweave(first.get(), second.get(), "first.txt", "second.txt", [&](VapourSynthMap& arguments) {
          arguments.Set("report", c.report);
          if (c.timestamps) arguments.Set("first_timestamps", std::string("times.txt"));
        });
    EXPECT_EQ(result.Error().value_or("(no error)"), c.message);
    EXPECT_EQ(ReadWholeFile("first.txt"), "300 0 100 250\n");
    EXPECT_EQ(ReadWholeFile("second.txt"), "250 0 100\n");
    EXPECT_EQ(ReadWholeFile("times.txt"), "# timestamp format v2\n0\n40\n");
  }
}

TEST_F(VapourSynthModuleTest, FirstClipWhoseFormatChangesFromFrameToFrameIsRefused) {
  WriteSmallLists();
  const NodeReference yuv = core_.StampedClip(1, 100);
  const NodeReference rgb = core_.StampedClip(1, 200, pfRGB24);
  VapourSynthMap spliceArguments = core_.Arguments();
  // Both nodes go under the one key clips, so they are appended; the map's own Set would replace
  // the first with the second.
  Api()->mapSetNode(spliceArguments.Get(), "clips", yuv.get(), maAppend);
  Api()->mapSetNode(spliceArguments.Get(), "clips", rgb.get(), maAppend);
  // Splice refuses clips of unlike formats unless mismatch is set. Both parts are 64x32, so only
  // the format varies in the joined clip, as the expected message shows.
  spliceArguments.Set("mismatch", 1);
  const NodeReference mixed = core_.ClipOf(core_.Invoke("std", "Splice", spliceArguments));
  ASSERT_TRUE(mixed);
  const NodeReference second = core_.StampedClip(2, 250);
  EXPECT_EQ(Cutweave(mixed.get(), second.get(), "first.txt", "second.txt").Error().value_or("(no error)"),
            "Cutweave: the first clip must be YUV 4:2:0 8-bit (YUV420P8) of one size, not variable format 64x32.");
}

}  // namespace
}  // namespace cutweave::testing
