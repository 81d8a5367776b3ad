// The plug-in module through the host runtime: allocation failures while it
// builds a comparison clip, proof that it allocates through the program's
// operator new (so that the failures reach its allocations too), and its
// refusal of lists past the cell limit.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <stdexcept>
#include <sstream>
#include <string>
#include <utility>

#include "align/alignment_table.h"
#include "align/checks.h"
#include "align/scene_list_reader.h"
#include "cutweave/report.h"
#include "host/live_counts.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/fault_injection/allocation_sweep.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

constexpr const char* kFirstList = "1000 0 100 140 200 350 360 500\n";
constexpr const char* kSecondList = "2400 0 100 200 300 350 500 2000\n";

// Whether the report existed when the armed allocation failed. Set by the
// failure hook, which must not allocate: access() does not.
bool reportExistedAtFailure = false;
void NoteReport() { reportExistedAtFailure = ::access(ReportFileName, F_OK) == 0; }

std::string ExpectedReport() {
  const AlignmentTable table(ReadSceneList("first.txt"), ReadSceneList("second.txt"), 20, 25);
  std::ostringstream report;
  WriteAlignmentReport(table.BestPath(), report);
  return report.str();
}

TEST(ConstructionAllocationFailure, EveryFailureReachesTheHostAndReleasesEverything) {
  testing::ScratchDirectory scratch;
  testing::WriteWholeFile("first.txt", kFirstList);
  testing::WriteWholeFile("second.txt", kSecondList);
  const std::string expectedReport = ExpectedReport();
  ScriptEnvironment env;
  env.LoadPlugin(CUTWEAVE_MODULE_PATH);
  const long clipsBefore = LiveClipCount();
  const long framesBefore = LiveFrameCount();
  const PatternFormat format{.width = 64, .height = 32};

  PClip made;
  testing::SetFailureHook(NoteReport);
  const auto figures = testing::SweepAllocationFailures(
      [&] {
        ::unlink(ReportFileName);
        reportExistedAtFailure = false;
        // The sources live only inside the call, so a comparison clip that
        // survived a failure would keep them counted.
        AVSValue result = Call(env, "Cutweave", {"first.txt", "second.txt", MakePatternClip(format, 1),
                                                 MakePatternClip(format, 2)});
        PClip clip = result.AsClip();
        PVideoFrame firstSide = clip->GetFrame(0, &env);
        PVideoFrame secondSide = clip->GetFrame(4, &env);
        made = std::move(clip);
      },
      [&] {
        EXPECT_FALSE(made) << "a clip came back from a failed construction";
        EXPECT_EQ(LiveClipCount(), clipsBefore);
        EXPECT_EQ(LiveFrameCount(), framesBefore);
        if (!reportExistedAtFailure) {
          EXPECT_NE(::access(ReportFileName, F_OK), 0) << "a failure before the report step left a report";
        }
      },
      [&] {
        ASSERT_TRUE(made);
        EXPECT_EQ(testing::ReadWholeFile(ReportFileName), expectedReport);
        made = PClip();
        EXPECT_EQ(LiveClipCount(), clipsBefore);
        EXPECT_EQ(LiveFrameCount(), framesBefore);
      });
  testing::SetFailureHook(nullptr);
  EXPECT_GT(figures.failuresReported, 0);
  std::cout << "construction through the module: " << figures.failuresReported << " failure points reported, "
            << figures.failuresAbsorbed << " absorbed, " << figures.allocationsOfSuccess
            << " allocations in a full run\n";
}

// A module that brought its own operator new (a static C++ runtime, say)
// would allocate past the replacement, and the sweep above would prove
// nothing for it. The module must take operator new from the program. It
// does: it links the shared C++ runtime and defines no operator new, so its
// reference binds to the first definition in the process's global scope,
// and the program exports its replacement there because the shared runtime
// defines the same symbol. This holds under AddressSanitizer too, whose
// operator new the replacement displaces; ThreadSanitizer's cannot be
// displaced, so these tests are not built for it.
TEST(ModuleAllocator, TheModuleAllocatesThroughTheProgramsOperatorNew) {
  ScriptEnvironment env;
  env.LoadPlugin(CUTWEAVE_MODULE_PATH);
  void* module = ::dlopen(CUTWEAVE_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);

  using PlainNew = void* (*)(std::size_t);
  const auto replacement = reinterpret_cast<void*>(static_cast<PlainNew>(&::operator new));
  EXPECT_EQ(::dlsym(RTLD_DEFAULT, "_Znwm"), replacement) << "the program does not export its operator new";

  // What the module's own lookup scope finds first must not be the module.
  Dl_info found{};
  ASSERT_NE(::dladdr(::dlsym(module, "_Znwm"), &found), 0);
  char modulePath[PATH_MAX];
  char foundPath[PATH_MAX];
  ASSERT_NE(::realpath(CUTWEAVE_MODULE_PATH, modulePath), nullptr);
  ASSERT_NE(::realpath(found.dli_fname, foundPath), nullptr);
  EXPECT_STRNE(foundPath, modulePath) << "the module defines operator new itself";
  ::dlclose(module);
}

// Any request this large would be (part of) a grid; everything else the
// refused construction needs is far smaller.
constexpr std::size_t kGridSizedRequest = 64u << 20;

// A scene-list file of `elements` - 1 one-frame scenes: with the
// placeholder, a list of `elements` elements.
std::string OneFrameSceneFile(std::int32_t elements) {
  std::string text = std::to_string(elements - 1);
  for (std::int32_t k = 0; k + 1 < elements; ++k) text += "\n" + std::to_string(k);
  return text + "\n";
}

TEST(CellLimit, TheModuleRefusesListsPastTheLimitWithNoReport) {
  testing::ScratchDirectory scratch;
  testing::WriteWholeFile("first.txt", OneFrameSceneFile(32768));
  testing::WriteWholeFile("second.txt", OneFrameSceneFile(32768));
  ScriptEnvironment env;
  env.LoadPlugin(CUTWEAVE_MODULE_PATH);
  const PatternFormat format{.width = 16, .height = 16};
  testing::ResetLargestRequest();
  try {
    Call(env, "Cutweave", {"first.txt", "second.txt", MakePatternClip(format, 1), MakePatternClip(format, 2)});
    ADD_FAILURE() << "the module built a clip past the cell limit";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), VectorTooLongMessage);
  }
  EXPECT_LT(testing::LargestRequest(), kGridSizedRequest);
  EXPECT_FALSE(std::filesystem::exists(ReportFileName));
  EXPECT_EQ(LiveClipCount(), 0);
  EXPECT_EQ(LiveFrameCount(), 0);
}

}  // namespace
}  // namespace cutweave
