// The module's surface: its one export, its registration, and how a call's arguments reach the alignment.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/plugin/plugin_fixture.h"
#include "tests/plugin/test_environment.h"

namespace cutweave::testing {
namespace {

// The names of the module's defined dynamic symbols, as nm lists them.
std::vector<std::string> DynamicExports(const std::string& module) {
  // With -D and --defined-only, nm leaves out the symbols the module merely imports. The posix
  // format puts the name first on each line, and the quotes keep a path with spaces in one piece.
  const std::string command = "nm -D --defined-only --format=posix '" + module + "'";
  // The deleter closes the pipe on every way out and is not run for a null pipe.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> names;
  // An empty list fails the caller's comparison, so a command that cannot run does not pass for a
  // module without extra exports.
  if (!pipe) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    const std::string text(line);
    // Keeps the text before the first space, which drops the symbol's type, value and size.
    names.push_back(text.substr(0, text.find(' ')));
  }
  return names;
}

// The whole list is compared, so an additional export fails the test just as a missing entry does.
TEST(CutweaveModule, ExportsTheEntryAlone) {
  EXPECT_EQ(DynamicExports(CUTWEAVE_MODULE_PATH), std::vector<std::string>{"AvisynthPluginInit2"});
}

TEST(CutweaveModule, EntryRegistersCutweaveOnceAndNamesThePlugin) {
  TestEnvironment env;
  EXPECT_STREQ(env.LoadModule(CUTWEAVE_MODULE_PATH), "Cutweave plugin");
  ASSERT_EQ(env.Registrations().size(), 1u);
  const Registration& cutweave = env.Registrations().front();
  EXPECT_EQ(cutweave.name, "Cutweave");
  EXPECT_EQ(cutweave.params,
            "sscc[skipcost]i[mergecost]i[bytime]b[firsttimestamps]s[secondtimestamps]s[pictures]b[pictureweight]i");
  EXPECT_NE(cutweave.apply, nullptr);
  EXPECT_EQ(cutweave.userData, nullptr);
}

// Scene lists whose alignment flips at known costs. Under the defaults
// (skip 20, merge 25): {0,10} against {0,16} is a match (36 < two skips, 40),
// against {0,17} two skips (40 < 49); {0,40}{40,100} against {0,100} is a
// merge (25 < three skips, 60); {0,10}{10,20} against {0,50} three skips
// (60 < a merge, 25 + 900).
void WriteSceneLists() {
  // The frame count comes first and ends the last scene: "100 0 40" stands for {0,40}{40,100}.
  WriteWholeFile("ten.txt", "10 0\n");
  WriteWholeFile("sixteen.txt", "16 0\n");
  WriteWholeFile("seventeen.txt", "17 0\n");
  WriteWholeFile("split.txt", "100 0 40\n");
  WriteWholeFile("whole.txt", "100 0\n");
  WriteWholeFile("twenty.txt", "20 0 10\n");
  WriteWholeFile("fifty.txt", "50 0\n");
  WriteWholeFile("twice.txt", "250 0 100\n");
}

// One call and its expected report. The extra positional values follow the four required
// arguments, and the named ones come after those.
struct CostCase {
  const char* what;
  const char* firstFile;
  const char* secondFile;
  std::vector<AVSValue> extraPositional;
  std::vector<NamedArgument> named;
  const char* report;
};

class CutweaveCosts : public CutweaveTest {};

TEST_F(CutweaveCosts, ReachTheAlignmentAsGiven) {
  WriteSceneLists();
  // A merge at 61 loses to three skips at 60. At -1000 it costs 900 - 1000 = -100 and wins. With
  // skipcost 0, two skips beat the match at 36; with -1 they cost -2 and beat even identical
  // scenes, which match at 0. Where everything is skipped, the expected reports list the second
  // file's scenes first.
  const std::vector<CostCase> cases = {
      {"defaults: a match below two skips", "ten.txt", "sixteen.txt", {}, {}, "0...9\t0...15\t6\n"},
      {"defaults: two skips below a match", "ten.txt", "seventeen.txt", {}, {}, "\t0...16\t\n0...9\t\t\n"},
      {"defaults: a merge below three skips", "split.txt", "whole.txt", {}, {}, "0...99\t0...99\t0\n"},
      {"defaults: three skips below a merge", "twenty.txt", "fifty.txt", {}, {},
       "\t0...49\t\n0...9\t\t\n10...19\t\t\n"},
      // Three skips at the default 20 (60) now beat the merge; at 25 they would not.
      {"mergecost alone by name", "split.txt", "whole.txt", {}, {{"mergecost", 61}},
       "\t0...99\t\n0...39\t\t\n40...99\t\t\n"},
      {"skipcost 0 by name", "ten.txt", "sixteen.txt", {}, {{"skipcost", 0}}, "\t0...15\t\n0...9\t\t\n"},
      {"skipcost 0 by position", "ten.txt", "sixteen.txt", {0}, {}, "\t0...15\t\n0...9\t\t\n"},
      {"negative mergecost", "twenty.txt", "fifty.txt", {}, {{"mergecost", -1000}}, "0...19\t0...49\t30\n"},
      {"negative skipcost: nothing matched", "twice.txt", "twice.txt", {}, {{"skipcost", -1}},
       "\t0...99\t\n\t100...249\t\n0...99\t\t\n100...249\t\t\n"},
      {"both costs by position", "split.txt", "whole.txt", {20, 61}, {}, "\t0...99\t\n0...39\t\t\n40...99\t\t\n"},
  };
  for (const CostCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<AVSValue> args = {c.firstFile, c.secondFile, Pattern(1), Pattern(2)};
    args.insert(args.end(), c.extraPositional.begin(), c.extraPositional.end());
    // Runs parallel to args, with null marking a positional argument. Both vectors must grow
    // together, or a name would land on the wrong value.
    std::vector<const char*> names(args.size(), nullptr);
    for (const NamedArgument& argument : c.named) {
      args.push_back(argument.value);
      names.push_back(argument.name);
    }
    // Invoked directly because the fixture's Cutweave takes no positional arguments beyond the
    // first four.
    const PClip clip = env_.Invoke("Cutweave", ArrayOf(args), names.data()).AsClip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(ReadReport(), c.report);
  }
}

TEST_F(CutweaveCosts, TheLastCallLeavesItsReport) {
  WriteSceneLists();
  const PClip longer = Cutweave("ten.txt", "seventeen.txt", Pattern(1), Pattern(2));
  ASSERT_EQ(ReadReport(), "\t0...16\t\n0...9\t\t\n");
  const PClip shorter = Cutweave("ten.txt", "sixteen.txt", Pattern(1), Pattern(2));
  EXPECT_EQ(ReadReport(), "0...9\t0...15\t6\n");
  // Two one-sided rows make 16 frames and one matched row makes 8. The earlier clip keeps its own
  // plan although its report has been overwritten.
  EXPECT_EQ(longer->GetVideoInfo().num_frames, 16);
  EXPECT_EQ(shorter->GetVideoInfo().num_frames, 8);
}

}  // namespace
}  // namespace cutweave::testing
