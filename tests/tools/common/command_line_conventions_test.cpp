// --version and the suggestion for a misspelt option, in the part every tool
// shares and in each program's own command line.
#include "tools/common/command_line_conventions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace cutweave {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(ClosestNameTest, SuggestsOnlyANameWithinAFewEdits) {
  const std::vector<std::string> names = {"--skipcost", "--mergecost", "--map", "--html", "--first-fps",
                                          "--second-fps", "--threshold"};
  struct Case {
    const char* given;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"--skipcots", "--skipcost"},   // two neighbours swapped
      {"--skipcost=30", "--skipcost"},  // a value given with = is not compared
      {"--htm", "--html"},
      {"-threshold", "--threshold"},  // one dash for two
      {"--treshold", "--threshold"},
      {"--secnd-fps", "--second-fps"},
      {"--fps", std::nullopt},  // short: one edit from nothing here
      {"--mergecost-first", std::nullopt},
      {"--", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosestName(c.given, names), c.expected) << c.given;
}

TEST(ClosestNameTest, TakesTheNearestOfSeveral) {
  EXPECT_EQ(ClosestName("--first-fp", {"--second-fps", "--first-fps"}), "--first-fps");
  EXPECT_EQ(ClosestName("detetc", {"convert", "detect"}), "detect");
}

TEST(UsageSynopsisTest, NamesEveryOptionButHelpAndVersionAndWrapsUnderTheToolsName) {
  CLI::App app("", "tool");
  std::string map, from, input, output;
  bool quiet = false;
  int rate = 0;
  app.add_option("--map", map)->type_name("MAP.json")->required();
  app.add_option("--from", from)->type_name("second|first");
  app.add_flag("--quiet", quiet);
  app.add_option("--rate", rate)->type_name("HZ")->check(CLI::Range(1000, 768000));
  FollowConventions(app, "tool");
  app.add_option("IN", input)->required();
  app.add_option("OUT", output)->required();
  EXPECT_EQ(UsageSynopsis(app), "usage: tool --map MAP.json [--from second|first] [--quiet] [--rate HZ] IN OUT\n"
                                "Run \"tool --help\" for more.\n");
  EXPECT_EQ(UsageSynopsis(app, 40), "usage: tool --map MAP.json\n"
                                    "            [--from second|first]\n"
                                    "            [--quiet] [--rate HZ] IN OUT\n"
                                    "Run \"tool --help\" for more.\n");
}

#ifdef CUTWEAVE_PROGRAMS_BUILT
using testing::ProgramRun;
using testing::RunProgram;

std::vector<std::string> Programs() {
  std::vector<std::string> programs = {"cutweave", "cutweave-scenes"};
#ifdef CUTWEAVE_RETIME_BUILT
  programs.push_back("cutweave-retime");
#endif
  return programs;
}

TEST(ProgramVersionTest, EveryProgramPrintsOneLineWithTheBuildsVersion) {
  for (const std::string& program : Programs()) {
    const ProgramRun run = RunProgram(program, "--version");
    EXPECT_EQ(run.status, 0) << program;
    EXPECT_EQ(run.out, program + " " + CUTWEAVE_EXPECTED_VERSION + "\n");
    EXPECT_EQ(run.err, "") << program;
    EXPECT_THAT(RunProgram(program, "--help").out, HasSubstr("--version")) << program;
  }
}

TEST(ProgramSuggestionTest, AMisspeltOptionOrSubcommandIsAUsageErrorNamingTheRightOne) {
  struct Case {
    const char* program;
    const char* arguments;
    const char* suggestion;
  };
  std::vector<Case> cases = {
      {"cutweave", "first.txt second.txt --skipcots 30", "--skipcots is no option; did you mean --skipcost?"},
      {"cutweave", "--frist-clip=a.mkv first.txt second.txt", "--frist-clip is no option; did you mean --first-clip?"},
      {"cutweave-scenes", "detetc video.mkv", "\"detetc\" is no subcommand; did you mean detect?"},
      {"cutweave-scenes", "detect video.mkv --treshold 3", "--treshold is no option; did you mean --threshold?"},
      {"cutweave-scenes", "convert log.txt --frame 300", "--frame is no option; did you mean --frames?"},
  };
#ifdef CUTWEAVE_RETIME_BUILT
  cases.push_back({"cutweave-retime", "--mpa map.json in.srt out.srt", "--mpa is no option; did you mean --map?"});
#endif
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.program, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_TRUE(run.err.starts_with(std::string(c.program) + ": " + c.suggestion)) << run.err;
  }
}

TEST(ProgramSuggestionTest, TheMisspeltOptionIsNamedFirstAndItsValueNotCalledUnexpected) {
  struct Case {
    const char* program;
    const char* arguments;
    const char* start;
  };
  std::vector<Case> cases = {
      {"cutweave", "tv.txt disc.txt --htm x", "cutweave: --htm is no option; did you mean --html?\nusage: "},
      {"cutweave", "tv.txt disc.txt extra.txt --htm x",
       "cutweave: --htm is no option; did you mean --html? This argument was not expected: extra.txt.\n"},
  };
#ifdef CUTWEAVE_RETIME_BUILT
  // The required --map is missing too, but the misspelling comes first.
  cases.push_back({"cutweave-retime", "--versoin",
                   "cutweave-retime: --versoin is no option; did you mean --version? --map is required."});
#endif
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.program, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_TRUE(run.err.starts_with(c.start)) << run.err;
  }
  // Nothing close: the usage error alone.
  const ProgramRun farOff = RunProgram("cutweave", "first.txt second.txt --zzzzzz");
  EXPECT_EQ(farOff.status, 2);
  EXPECT_THAT(farOff.err, Not(HasSubstr("did you mean")));
}

#ifdef CUTWEAVE_RETIME_BUILT
TEST(ProgramUsageTest, RetimesUsageLineNamesEveryOptionItsHelpLists) {
  const std::string help = RunProgram("cutweave-retime", "--help").out;
  const std::string usage = RunProgram("cutweave-retime", "--quiet").err;
  std::size_t listed = 0;
  for (std::size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
    const std::size_t start = at + 3;
    const std::string name = help.substr(start, help.find_first_of(" ,\n", start) - start);
    if (name == "--help" || name == "--version") continue;
    ++listed;
    EXPECT_THAT(usage, AnyOf(HasSubstr("[" + name + "]"), HasSubstr("[" + name + " "), HasSubstr(" " + name + " ")))
        << name;
  }
  EXPECT_GT(listed, 0u) << help;  // the help was read at all
}
#endif
#endif

}  // namespace
}  // namespace cutweave
