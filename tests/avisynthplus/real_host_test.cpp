// The module inside a real AviSynth+: loaded by LoadPlugin, called through Invoke and Eval, frames checked by stamp.
//
// This program is a host: it is built against AviSynth+'s own installed
// headers and library, never against the project's interface header, so what
// it checks is the module's binary interface as the real frame server sees
// it. The expected report and frame plan come from the project's library.
#include <avisynth.h>
#include <gtest/gtest.h>

#include <iterator>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "plugin/messages.h"
#include "tests/avisynthplus/exact_teardown.h"
#include "tests/avisynthplus/stamped_source.h"
#include "tests/support/random_scene_list.h"
#include "tests/support/scratch_directory.h"

// The host's 2.5 environment is an object of a type of its own that only
// shares the 2.5 layout, so UndefinedBehaviorSanitizer's check of dynamic
// types by name cannot hold for the module's calls through it; the
// suppression names that type alone.
extern "C" const char* __ubsan_default_options() {
  return "suppressions=" CUTWEAVE_SOURCE_DIR "/tests/avisynthplus/ubsan_suppressions.txt";
}

// With the AddressSanitizer runtime in the process, AviSynth+ 3.7.5 keeps
// the filters of a script past DeleteScriptEnvironment (measured: the same
// with the module and this program both built without it, and for a stub
// 2.5 filter), so its allocations cannot be held to the leak check there.
// The exact count of source clips holds every other build to it instead.
extern "C" const char* __lsan_default_suppressions() { return "leak:libavisynth.so\n"; }

namespace cutweave::testing {
namespace {

// StampedSource(id, frames [, pixel_type]) for scripts.
AVSValue __cdecl CreateStampedSource(AVSValue args, void*, IScriptEnvironment*) {
  return new StampedSource(args[0].AsInt(), args[1].AsInt(), PixelTypeByName(args[2].AsString("yv12")));
}

// What the module must do for two scene-list files and two costs.
struct Expectation {
  std::string report;
  std::vector<AlignedPair> pairs;
};

Expectation Expect(const char* firstFile, const char* secondFile, AlignmentCosts costs) {
  const Alignment alignment = Align(ReadScenes(firstFile), ReadScenes(secondFile), costs);
  Expectation expectation{{}, Pairs(alignment.rows)};
  std::ostringstream report;
  WriteAlignmentReport(expectation.pairs, report);
  expectation.report = report.str();
  return expectation;
}

class RealHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ExactTeardown) {
      ASSERT_EQ(liveSources, 0);
    }
    sourcesBefore_ = liveSources;
    env_ = CreateScriptEnvironment(AVISYNTH_INTERFACE_VERSION);
    ASSERT_NE(env_, nullptr);
    env_->Invoke("LoadPlugin", AVSValue(CUTWEAVE_MODULE_PATH));
    env_->AddFunction("StampedSource", "ii[pixel_type]s", CreateStampedSource, nullptr);
    // Measured with AviSynth+ 3.7.5: when an environment's first 2.5 filter
    // comes from an Invoke of the host program, that filter and its sources
    // outlive their release and DeleteScriptEnvironment, with or without the
    // module's lent references; one made by Eval leaves nothing behind, nor
    // does any call after it. A warm-up call through Eval, on sources the
    // checks do not count, keeps that out of the checks below
    // (docs/avisynthplus.md). The warm-up's filter is held until the
    // environment goes, so that no counted filter takes its address: the
    // host keeps what it learns of each clip under the clip's address and
    // never drops it, and when a filter made by Invoke took the address of
    // the freed warm-up filter, the Eval-made filter after it outlived the
    // environment (measured the same way). Other reuses of an address may
    // still show, depending on where the allocator puts the module's clips.
    WriteWholeFile("warm-up.txt", "1 0\n");
    warmUp_ = env_->Invoke("Eval", AVSValue("Cutweave(\"warm-up.txt\", \"warm-up.txt\", StampedSource(9, 1), StampedSource(9, 1))")).AsClip();
  }
  // The environment goes last; every source must have gone with it.
  void TearDown() override {
    warmUp_ = nullptr;
    if (env_ != nullptr) env_->DeleteScriptEnvironment();
    if (ExactTeardown) {
      EXPECT_EQ(liveSources, 0) << "source clips outlived the script environment";
    }
  }

  // Sources this test made that are alive.
  int LiveSources() const { return liveSources - sourcesBefore_; }

  PClip Source(int id, int frames = 1000, const char* pixelType = "yv12") {
    return new StampedSource(id, frames, PixelTypeByName(pixelType));
  }

  // Cutweave through Invoke: the costs by position, then by name.
  PClip Invoke(const char* firstFile, const char* secondFile, const PClip& first, const PClip& second,
               const std::vector<int>& positionalCosts = {},
               const std::vector<std::pair<const char*, int>>& namedCosts = {}) {
    std::vector<AVSValue> args = {firstFile, secondFile, first, second};
    std::vector<const char*> names(args.size(), nullptr);
    for (int cost : positionalCosts) {
      args.emplace_back(cost);
      names.push_back(nullptr);
    }
    for (const auto& [name, cost] : namedCosts) {
      args.emplace_back(cost);
      names.push_back(name);
    }
    return env_->Invoke("Cutweave", AVSValue(args.data(), static_cast<int>(args.size())), names.data()).AsClip();
  }

  PClip Eval(const std::string& script) { return env_->Invoke("Eval", AVSValue(script.c_str())).AsClip(); }

  // Every frame of `clip` comes from the source and frame the plan names;
  // every blank position gives one black frame.
  void ExpectFrames(const PClip& clip, const Expectation& expected, int firstId, int secondId) {
    ASSERT_TRUE(clip);
    const int frames = clip->GetVideoInfo().num_frames;
    ASSERT_EQ(frames, ComparisonFrameCount(expected.pairs));
    const BYTE* blank = nullptr;
    for (int n = 0; n < frames; ++n) {
      const PVideoFrame frame = clip->GetFrame(n, env_);
      const ComparisonFrame pick = MapComparisonFrame(expected.pairs, n);
      switch (pick.source) {
        case FrameSource::FirstClip: ASSERT_EQ(StampOf(frame), (Stamp{pick.frame, firstId})) << "frame " << n; break;
        case FrameSource::SecondClip: ASSERT_EQ(StampOf(frame), (Stamp{pick.frame, secondId})) << "frame " << n; break;
        case FrameSource::Blank:
          ASSERT_EQ(StampOf(frame), (Stamp{0, 0})) << "frame " << n;
          if (blank == nullptr) blank = frame->GetReadPtr();
          ASSERT_EQ(frame->GetReadPtr(), blank) << "frame " << n << " is another blank frame";
          break;
      }
    }
  }

  ScratchDirectory scratch_;
  IScriptEnvironment* env_ = nullptr;
  PClip warmUp_;  // the warm-up call's filter, kept alive until TearDown
  int sourcesBefore_ = 0;
};

// Lists whose alignment flips at known costs: {0,40}{40,100} against {0,100}
// is a merge at the defaults and three skips once mergecost passes 60.
void WriteSceneLists() {
  WriteWholeFile("ten.txt", "10 0\n");
  WriteWholeFile("sixteen.txt", "16 0\n");
  WriteWholeFile("split.txt", "100 0 40\n");
  WriteWholeFile("whole.txt", "100 0\n");
}

TEST_F(RealHost, LoadPluginRegistersCutweave) {
  EXPECT_TRUE(env_->FunctionExists("Cutweave"));
}

TEST_F(RealHost, InvokeTakesCostsByPositionAndByName) {
  WriteSceneLists();
  struct Case {
    const char* what;
    const char* firstFile;
    const char* secondFile;
    std::vector<int> positional;
    std::vector<std::pair<const char*, int>> named;
    AlignmentCosts costs;
    const char* report;
  };
  const Case cases[] = {
      {"defaults", "split.txt", "whole.txt", {}, {}, {20, 25}, "0...99\t0...99\t0\n"},
      {"a match", "ten.txt", "sixteen.txt", {}, {}, {20, 25}, "0...9\t0...15\t6\n"},
      {"both by position", "split.txt", "whole.txt", {20, 61}, {}, {20, 61}, "\t0...99\t\n0...39\t\t\n40...99\t\t\n"},
      {"mergecost alone by name", "split.txt", "whole.txt", {}, {{"mergecost", 61}}, {20, 61},
       "\t0...99\t\n0...39\t\t\n40...99\t\t\n"},
      {"both by name, in reverse", "ten.txt", "sixteen.txt", {}, {{"mergecost", 1}, {"skipcost", 0}}, {0, 1},
       "\t0...15\t\n0...9\t\t\n"},
  };
  const PClip first = Source(1);
  const PClip second = Source(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PClip clip = Invoke(c.firstFile, c.secondFile, first, second, c.positional, c.named);
    EXPECT_EQ(ReadWholeFile(ReportFileName), c.report);
    const Expectation expected = Expect(c.firstFile, c.secondFile, c.costs);
    EXPECT_EQ(expected.report, c.report);
    ExpectFrames(clip, expected, 1, 2);
  }
}

// The host's own references to the sources must survive the call and the
// comparison clip's release: the module may not leave them a reference short.
TEST_F(RealHost, SourcesHeldByTheCallerOutliveTheComparisonClip) {
  WriteSceneLists();
  PClip first = Source(1);
  PClip second = Source(2);
  for (int call = 0; call < 3; ++call) {
    PClip clip = Invoke("split.txt", "whole.txt", first, second);
    ASSERT_TRUE(clip);
    clip = nullptr;
    ASSERT_EQ(LiveSources(), 2) << "after call " << call;
    EXPECT_EQ(StampOf(first->GetFrame(7, env_)), (Stamp{7, 1}));
  }
  first = nullptr;
  second = nullptr;
  if (ExactTeardown) {
    EXPECT_EQ(LiveSources(), 0);
  }
}

// The script holds its sources in variables and uses them in two calls.
TEST_F(RealHost, EvalOfAScriptWithItsOwnSources) {
  WriteSceneLists();
  const PClip clip = Eval(
      "a = StampedSource(3, 200)\n"
      "b = StampedSource(4, 300)\n"
      "Cutweave(\"ten.txt\", \"sixteen.txt\", a, b)\n"
      "Cutweave(\"split.txt\", \"whole.txt\", a, b, mergecost=61)\n");
  EXPECT_EQ(ReadWholeFile(ReportFileName), "\t0...99\t\n0...39\t\t\n40...99\t\t\n");
  ExpectFrames(clip, Expect("split.txt", "whole.txt", {20, 61}), 3, 4);
  const PClip again = Eval("Cutweave(\"split.txt\", \"whole.txt\", StampedSource(5, 100), StampedSource(6, 100))");
  EXPECT_EQ(ReadWholeFile(ReportFileName), "0...99\t0...99\t0\n");
  ExpectFrames(again, Expect("split.txt", "whole.txt", {}), 5, 6);
}

TEST_F(RealHost, FramesOfAFirstClipThatIsNotYV12AreAScriptError) {
  WriteSceneLists();
  for (const char* pixelType : {"rgb32", "yuy2"}) {
    SCOPED_TRACE(pixelType);
    std::remove(ReportFileName);
    const PClip clip = Invoke("split.txt", "whole.txt", Source(1, 1000, pixelType), Source(2));
    EXPECT_EQ(ReadWholeFile(ReportFileName), "0...99\t0...99\t0\n");  // written all the same
    for (int request = 0; request < 2; ++request) {
      try {
        clip->GetFrame(0, env_);
        ADD_FAILURE() << "a frame was served";
      } catch (const AvisynthError& error) {
        EXPECT_STREQ(error.msg, RequiresYV12Message);
      }
    }
  }
  const PClip i420 = Invoke("split.txt", "whole.txt", Source(1, 1000, "i420"), Source(2, 1000, "i420"));
  ExpectFrames(i420, Expect("split.txt", "whole.txt", {}), 1, 2);
}

TEST_F(RealHost, AMissingSceneListIsAScriptErrorNamingTheFile) {
  WriteSceneLists();
  const PClip first = Source(1);
  for (const bool throughEval : {false, true}) {
    try {
      if (throughEval) {
        Eval("Cutweave(\"split.txt\", \"no-such-list.txt\", StampedSource(1, 10), StampedSource(2, 10))");
      } else {
        Invoke("split.txt", "no-such-list.txt", first, Source(2));
      }
      ADD_FAILURE() << "a clip was made";
    } catch (const AvisynthError& error) {
      const std::string message = error.msg;
      EXPECT_NE(message.find(MessagePrefix + CannotOpenSceneListMessage("no-such-list.txt")), std::string::npos)
          << message;
    }
  }
  EXPECT_EQ(LiveSources(), 1);  // a failed call leaves the caller's clip its references
}

// The report is written over "cutweave.txt": a call that reads that file,
// also through a link, is a script error before anything is written.
TEST_F(RealHost, AReportThatIsAnInputIsAScriptErrorAndTheInputKept) {
  WriteSceneLists();
  WriteWholeFile("cutweave.txt", "100 0 40\n");
  std::filesystem::create_symlink("cutweave.txt", "link.txt");
  for (const bool throughEval : {false, true}) {
    try {
      if (throughEval) {
        Eval("Cutweave(\"split.txt\", \"link.txt\", StampedSource(1, 100), StampedSource(2, 100))");
      } else {
        Invoke("split.txt", "link.txt", Source(1, 100), Source(2, 100));
      }
      ADD_FAILURE() << "a clip was made";
    } catch (const AvisynthError& error) {
      EXPECT_STREQ(error.msg, "Cutweave: report \"cutweave.txt\" is the same file as second_scenes \"link.txt\", "
                              "which the run would overwrite.");
    }
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), "100 0 40\n");
  }
}

// Generated lists and costs, half through Invoke and half through Eval: the
// report and every frame as the library says.
TEST_F(RealHost, GeneratedCasesGiveTheLibrarysReportAndFrames) {
  std::mt19937 random(20261220);
  constexpr int Cases = 40;
  for (int index = 0; index < Cases; ++index) {
    SCOPED_TRACE("case " + std::to_string(index));
    const int firstFrames = WriteRandomSceneList(random, "first.txt");
    const int secondFrames = WriteRandomSceneList(random, "second.txt");
    std::uniform_int_distribution<int> cost(-5, 80);
    const AlignmentCosts costs{cost(random), cost(random)};
    PClip clip;
    if (index % 2 == 0) {
      clip = Invoke("first.txt", "second.txt", Source(1, firstFrames), Source(2, secondFrames), {},
                    {{"skipcost", costs.skipcost}, {"mergecost", costs.mergecost}});
    } else {
      clip = Eval("Cutweave(\"first.txt\", \"second.txt\", StampedSource(1, " + std::to_string(firstFrames) +
                  "), StampedSource(2, " + std::to_string(secondFrames) + "), " + std::to_string(costs.skipcost) +
                  ", mergecost=" + std::to_string(costs.mergecost) + ")");
    }
    const Expectation expected = Expect("first.txt", "second.txt", costs);
    EXPECT_EQ(ReadWholeFile(ReportFileName), expected.report);
    ExpectFrames(clip, expected, 1, 2);
  }
}

// `cmake --install` of the module's component (the native module or the 2.5
// one, as CUTWEAVE_AVISYNTH_AUTOLOAD chose), redirected by DESTDIR into
// the scratch folder, gives a module AviSynth+ finds on its own: the host
// also autoloads from LIBDIR/avisynth for each LD_LIBRARY_PATH entry, which
// stands in here for its system folder.
TEST(RealHostAutoload, TheInstalledModuleIsLoadedWithoutLoadPlugin) {
  ScratchDirectory scratch;
  const std::filesystem::path pluginDir = CUTWEAVE_INSTALLED_PLUGIN_DIR;
  if (pluginDir.filename() != "avisynth") GTEST_SKIP() << pluginDir << " is not a folder named avisynth";
  const std::filesystem::path root = std::filesystem::current_path() / "root";
  const std::string command = "DESTDIR='" + root.string() + "' '" CUTWEAVE_CMAKE_COMMAND "' --install '" +
                              CUTWEAVE_BINARY_DIR "' --component avisynth_plugin > install.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile("install.log");
  const std::filesystem::path installed = root / pluginDir.relative_path();
  // One of the two modules, so that the host registers Cutweave once.
  ASSERT_TRUE(std::filesystem::exists(installed / CUTWEAVE_AUTOLOADED_MODULE)) << ReadWholeFile("install.log");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(installed), std::filesystem::directory_iterator()), 1)
      << ReadWholeFile("install.log");

  ASSERT_EQ(setenv("LD_LIBRARY_PATH", installed.parent_path().c_str(), 1), 0);
  IScriptEnvironment* env = CreateScriptEnvironment(AVISYNTH_INTERFACE_VERSION);
  env->AddFunction("StampedSource", "ii[pixel_type]s", CreateStampedSource, nullptr);
  WriteWholeFile("a.txt", "100 0 40\n");
  WriteWholeFile("b.txt", "100 0\n");
  {
    const PClip clip =
        env->Invoke("Eval", AVSValue("Cutweave(\"a.txt\", \"b.txt\", StampedSource(1, 100), StampedSource(2, 100))"))
            .AsClip();
    EXPECT_EQ(clip->GetVideoInfo().num_frames, 8);
    EXPECT_EQ(ReadWholeFile(ReportFileName), "0...99\t0...99\t0\n");
  }
  env->DeleteScriptEnvironment();
}

}  // namespace
}  // namespace cutweave::testing
