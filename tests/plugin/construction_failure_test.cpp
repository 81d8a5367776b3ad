// Calls that fail: unreadable scene lists, a host that cannot make the blank frame, clip arguments without clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "align/scene_list_reader.h"
#include "plugin/messages.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/plugin/test_environment.h"

namespace cutweave::testing {
namespace {

constexpr const char* OldReport = "an earlier report\n";

class CutweaveSceneListErrors : public CutweaveTest {};

TEST_F(CutweaveSceneListErrors, BecomeScriptErrorsNamingTheFile) {
  WriteWholeFile("good.txt", "100 0 50\n");
  WriteWholeFile("empty.txt", "");
  WriteWholeFile("one-number.txt", "100\n");
  struct Case {
    const char* firstFile;
    const char* secondFile;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing.txt", "good.txt", "Cutweave: cannot open scene list \"missing.txt\"."},
      {"good.txt", "missing.txt", "Cutweave: cannot open scene list \"missing.txt\"."},
      // The second file is read first, so it is the one named.
      {"first-missing.txt", "second-missing.txt", "Cutweave: cannot open scene list \"second-missing.txt\"."},
      // A file name is text, never a format.
      {"%s%n%d.txt", "good.txt", "Cutweave: cannot open scene list \"%s%n%d.txt\"."},
      {"good.txt", "empty.txt",
       "Cutweave: scene list \"empty.txt\" does not begin with a frame count and a first scene start."},
      {"one-number.txt", "good.txt",
       "Cutweave: scene list \"one-number.txt\" does not begin with a frame count and a first scene start."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firstFile) + " / " + c.secondFile);
    WriteWholeFile(ReportFileName, OldReport);
    EXPECT_EQ(MessageOf<AvisynthError>([&] { Cutweave(c.firstFile, c.secondFile, Pattern(1), Pattern(2)); }), c.message);
    EXPECT_EQ(ReadReport(), OldReport);
  }
}

// The report replaces "cutweave.txt": a call that reads that file, by its
// name or through a link, is refused before anything is read or written.
TEST_F(CutweaveSceneListErrors, AReportThatIsAnInputIsRefusedAndTheInputKept) {
  const std::string list = "100 0 50\n";
  const std::string times = "# timestamp format v2\n0\n40\n";
  WriteWholeFile("good.txt", list);
  WriteWholeFile(ReportFileName, list);
  std::filesystem::create_directory("sub");
  std::filesystem::create_symlink("../cutweave.txt", "sub/link.txt");
  std::filesystem::create_hard_link(ReportFileName, "hard.txt");
  struct Case {
    const char* firstFile;
    const char* secondFile;
    const char* secondTimestamps;  // or none
    std::string message;
  };
  const std::string overwrite = ", which the run would overwrite.";
  const Case cases[] = {
      {"cutweave.txt", "good.txt", nullptr,
       "Cutweave: report \"cutweave.txt\" is the same file as first_scenes \"cutweave.txt\"" + overwrite},
      {"good.txt", "./cutweave.txt", nullptr,
       "Cutweave: report \"cutweave.txt\" is the same file as second_scenes \"./cutweave.txt\"" + overwrite},
      {"good.txt", "sub/link.txt", nullptr,
       "Cutweave: report \"cutweave.txt\" is the same file as second_scenes \"sub/link.txt\"" + overwrite},
      {"hard.txt", "good.txt", nullptr,
       "Cutweave: report \"cutweave.txt\" is the same file as first_scenes \"hard.txt\"" + overwrite},
      {"good.txt", "good.txt", "sub/link.txt",
       "Cutweave: report \"cutweave.txt\" is the same file as secondtimestamps \"sub/link.txt\"" + overwrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firstFile) + " / " + c.secondFile);
    const std::string input = c.secondTimestamps ? times : list;
    WriteWholeFile(ReportFileName, input);
    EXPECT_EQ(MessageOf<AvisynthError>([&] {
                if (c.secondTimestamps)
                  Cutweave(c.firstFile, c.secondFile, Pattern(1), Pattern(2), {{"secondtimestamps", c.secondTimestamps}});
                else
                  Cutweave(c.firstFile, c.secondFile, Pattern(1), Pattern(2));
              }),
              c.message);
    EXPECT_EQ(ReadReport(), input);
  }
  // A list that merely looks like the report is no clash.
  WriteWholeFile("sub/cutweave.txt", list);
  static_cast<void>(Cutweave("good.txt", "sub/cutweave.txt", Pattern(1), Pattern(2)));
  EXPECT_EQ(ReadWholeFile("sub/cutweave.txt"), list);
  EXPECT_EQ(ReadReport(), "0...49\t0...49\t0\n50...99\t50...99\t0\n");
}

// Failures that no script can cause, through an environment of the test's own.
class CutweaveConstructionFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STREQ(env_.LoadModule(CUTWEAVE_MODULE_PATH), "Cutweave plugin");
    WriteWholeFile("first.txt", "221 120 220\n");
    WriteWholeFile("second.txt", "142 40\n");
    WriteWholeFile(ReportFileName, OldReport);
  }
  void TearDown() override {
    EXPECT_EQ(LiveClipCount(), 0);
    EXPECT_EQ(LiveFrameCount(), 0);
  }
  ScratchDirectory scratch_;
  TestEnvironment env_;
};

// The table is built by then; the sanitizers' leak check sees it go.
TEST_F(CutweaveConstructionFailure, AFailedBlankFrameLeavesNothingAndNoReport) {
  env_.FailNewVideoFrame();
  EXPECT_EQ(MessageOf<AvisynthError>([&] { Call(env_, "Cutweave", {"first.txt", "second.txt", Pattern(1), Pattern(2)}); }),
            FailedNewVideoFrameMessage);
  EXPECT_EQ(env_.FrameRequests().size(), 1u);
  EXPECT_EQ(ReadReport(), OldReport);
}

TEST_F(CutweaveConstructionFailure, ClipArgumentsWithoutClipsAreRefused) {
  ASSERT_EQ(env_.Registrations().size(), 1u);
  const ApplyFunc create = env_.Registrations().front().apply;
  const std::vector<std::vector<AVSValue>> calls = {
      {"first.txt", "second.txt", AVSValue(), Pattern(2), AVSValue(), AVSValue()},
      {"first.txt", "second.txt", Pattern(1), AVSValue(), AVSValue(), AVSValue()},
      {"first.txt", "second.txt", 7, "not a clip", AVSValue(), AVSValue()},
  };
  for (const std::vector<AVSValue>& args : calls) {
    EXPECT_EQ(MessageOf<AvisynthError>([&] { create(ArrayOf(args), nullptr, &env_); }), RequiresTwoClipsMessage);
  }
  EXPECT_TRUE(env_.FrameRequests().empty());
  EXPECT_EQ(ReadReport(), OldReport);
}

}  // namespace
}  // namespace cutweave::testing
