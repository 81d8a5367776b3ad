// The cutweave program run end to end: report, Y4M stream, exit statuses and messages.
#include <gtest/gtest.h>

#include <cctype>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/pattern_clip.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/short_description.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::ReadWholeFile;
using testing::RunCommandLine;
using testing::ScratchDirectory;
using testing::WriteWholeFile;

// Runs the built cutweave program on scene lists and synthetic clips, then checks its exit status,
// its messages, the report and the Y4M stream. Pattern clips stamp their frames with a frame
// number and a clip id, so ParseY4m can tell which source frame stands at which place in the
// stream. Expected stamps come from a hand-written table or are worked out from the report's rows.
// Files go by relative names in the fixture's scratch directory, and later runs in a test
// overwrite the report of earlier ones, so the order of runs and checks matters.
const std::string kExamples = CUTWEAVE_SOURCE_DIR "/examples/";
const std::string kExampleArguments = kExamples + "broadcast.txt " + kExamples + "disc.txt";

ProgramRun RunCutweave(const std::string& arguments) { return testing::RunProgram("cutweave", arguments); }

// A comparison frame as the stream holds it: the stamp of its top luma row
// and its first chroma samples.
struct StreamFrame {
  FrameStamp stamp;
  int u = 0, v = 0;
};

// wellFormed turns true only when the parse ends exactly at the last byte, so tests assert it
// before they trust the frames.
struct Stream {
  std::string header;
  std::vector<StreamFrame> frames;
  bool wellFormed = false;
};

// Splits a 4:2:0 stream into its header and frames. The size comes from the caller and is not read
// from the header, so tests that care compare the header separately. Chroma sides round up: at 64
// x 36 a frame takes 6 + 2304 + 2 x 576 = 3462 bytes. On a missing marker or a short last frame it
// returns what it has so far, with wellFormed still false.
Stream ParseY4m(const std::string& bytes, int width, int height) {
  Stream stream;
  const auto headerEnd = bytes.find('\n');
  if (headerEnd == std::string::npos) return stream;
  stream.header = bytes.substr(0, headerEnd);
  const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t chroma = static_cast<std::size_t>((width + 1) / 2) * static_cast<std::size_t>((height + 1) / 2);
  std::size_t at = headerEnd + 1;
  while (at < bytes.size()) {
    // The length is checked before the samples are touched, so the reads below stay inside the
    // string.
    if (bytes.compare(at, 6, "FRAME\n") != 0 || bytes.size() - at < 6 + luma + 2 * chroma) return stream;
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data() + at + 6);
    // Planes follow each other as Y, U, V, so data[luma] is the first U sample and data[luma +
    // chroma] the first V sample.
    stream.frames.push_back({*ReadFrameStamp({data, 5}), data[luma], data[luma + chroma]});
    at += 6 + luma + 2 * chroma;
  }
  stream.wellFormed = true;
  return stream;
}

// The stamp of a clip's frame, or of the blank frame.
FrameStamp First(int frame) { return {frame, 1}; }
FrameStamp Second(int frame) { return {frame, 2}; }
// Clips have the ids 1 and 2, so id 0 keeps the blank frame apart from frame 0 of either clip.
const FrameStamp kBlank{0, 0};

// Gives the tests two short lists with scenes of 100, 150 and 50 frames against 100 and 50. The
// alignment therefore has a match, a scene of the first list alone, and a second match at a shift
// of -150. One list is written on a single line and the other a number per line, so both layouts
// are read.
class CutweaveCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile("first.txt", "300 0 100 250\n");
    WriteWholeFile("second.txt", "150\n0\n100\n");
  }
  ScratchDirectory scratch_;
};

TEST_F(CutweaveCommand, WritesTheExamplesReportAsTheGoldenFileAndSaysSo) {
  WriteWholeFile("cutweave.txt", std::string(20000, 'x'));  // an older, longer report
  const ProgramRun outcome = RunCutweave(kExampleArguments);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), ReadWholeFile(kExamples + "expected-cutweave.txt"));
  EXPECT_EQ(outcome.err, "cutweave: aligned by frame counts; times from the first clip's frame rate 25/1 and the "
                         "second's frame rate 25/1.\ncutweave: 37 aligned rows in " +
                             (scratch_.Path() / "cutweave.txt").string() +
                             ", 296 comparison frames (not rendered; see --y4m)\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(RunCutweave("--quiet " + kExampleArguments).err, "");
}

// The command reads the report back a block at a time: a report of many
// blocks, its lines split across them, passes whole, and its rows with both
// sides are counted across the blocks for the warning of one-sided rows.
TEST_F(CutweaveCommand, ChecksAReportOfManyReadBlocksAndCountsItsMatchedRows) {
  // Runs of scenes, each a count of scenes of one length.
  const auto list = [](std::initializer_list<std::pair<int, int>> runs) {
    std::string starts;
    int at = 0;
    for (const auto& [scenes, length] : runs) {
      for (int k = 0; k < scenes; ++k, at += length) starts += " " + std::to_string(at);
    }
    return std::to_string(at) + starts + "\n";
  };
  WriteWholeFile("long.txt", list({{2000, 100}}));
  // 600 scenes that match, then 1,400 too short for any: most rows one-sided.
  WriteWholeFile("mixed.txt", list({{600, 100}, {1400, 7}}));
  for (const char* second : {"long.txt", "mixed.txt"}) {
    SCOPED_TRACE(second);
    const ProgramRun outcome = RunCutweave(std::string("long.txt ") + second);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string report = ReadWholeFile("cutweave.txt");
    ASSERT_GT(report.size(), 3 * 16384u);
    std::istringstream lines(report);
    std::int64_t rows = 0;
    std::int64_t matched = 0;
    for (std::string line; std::getline(lines, line); ++rows) {
      const std::size_t tab = line.find('\t');
      if (tab != 0 && line.at(tab + 1) != '\t') ++matched;
    }
    const std::string summary = "cutweave: " + std::to_string(rows) + " aligned rows in ";
    const std::string notice = "cutweave: aligned by frame counts; times from the first clip's frame rate 25/1 and the second's frame rate 25/1.\n";
    if (std::string(second) == "long.txt") {
      EXPECT_EQ(matched, rows);
      EXPECT_EQ(outcome.err.rfind(notice + summary, 0), 0u) << outcome.err;
    } else {
      EXPECT_GT(matched, 0);
      EXPECT_LT(matched * 2, rows);
      EXPECT_NE(outcome.err.find("Only " + std::to_string(matched) + " of " + std::to_string(rows) +
                                 " aligned rows match scenes of both lists"),
                std::string::npos)
          << outcome.err;
    }
    EXPECT_NE(outcome.err.find(summary), std::string::npos) << outcome.err;
  }
}

TEST_F(CutweaveCommand, PassesEachCostOnlyWhenGiven) {
  struct Case {
    const char* first;
    const char* second;
    const char* options;
    const char* report;
  };
  // The match costs 49, the square of the difference between 10 and 17 frames, so it loses to two
  // skips at 20 each and wins at 30 each. In the merge cases 40 and 70 frames add up to the 110 of
  // the other list's scene. The values 59 and 61 lie on either side of the 60 that three skips
  // cost, so a merge cost that was ignored or passed on wrongly changes the rows.
  const Case cases[] = {
      // A match costing 49 against two skips costing 40, then 60.
      {"10 0", "17 0", "", "\t0...16\t\n0...9\t\t\n"},
      {"10 0", "17 0", "--skipcost 30", "0...9\t0...16\t7\n"},
      {"10 0", "17 0", "--skipcost -1 --mergecost=1000", "\t0...16\t\n0...9\t\t\n"},
      // A merge costing 25, 59 or 61 against three skips costing 60 at the default skip cost.
      {"360 0 100 140 210", "360 0 100 210", "", "0...99\t0...99\t0\n100...209\t100...209\t0\n210...359\t210...359\t0\n"},
      {"360 0 100 140 210", "360 0 100 210", "--mergecost 59",
       "0...99\t0...99\t0\n100...209\t100...209\t0\n210...359\t210...359\t0\n"},
      {"360 0 100 140 210", "360 0 100 210", "--mergecost 61",
       "0...99\t0...99\t0\n\t100...209\t\n100...139\t\t\n140...209\t\t\n210...359\t210...359\t0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second + " " + c.options);
    WriteWholeFile("a.txt", c.first);
    WriteWholeFile("b.txt", c.second);
    const ProgramRun outcome = RunCutweave(std::string("a.txt b.txt --quiet ") + c.options);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), c.report);
  }
}

TEST_F(CutweaveCommand, StreamsTheComparisonClipFrameByFrameAsTheAlignmentPlansIt) {
  const ProgramRun outcome =
      RunCutweave("first.txt second.txt --first-clip pattern:64x36:yv12:30000/1001 --second-clip pattern:64x36:i420 "
          "--y4m out.y4m");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...99\t0...99\t0\n100...249\t\t\n250...299\t100...149\t-150\n");
  const Stream stream = ParseY4m(ReadWholeFile("out.y4m"), 64, 36);
  ASSERT_TRUE(stream.wellFormed);
  EXPECT_EQ(stream.header, "YUV4MPEG2 W64 H36 F30000:1001 Ip A0:0 C420jpeg");
  const FrameStamp expected[] = {
      First(0),   First(33),  First(66),  First(99),  Second(0),   Second(33),  Second(66),  Second(99),
      First(100), First(149), First(199), First(249), kBlank,      kBlank,      kBlank,      kBlank,
      First(250), First(266), First(282), First(299), Second(100), Second(116), Second(132), Second(149),
  };
  ASSERT_EQ(stream.frames.size(), std::size(expected));
  for (std::size_t n = 0; n < std::size(expected); ++n) {
    EXPECT_EQ(stream.frames[n].stamp, expected[n]) << "frame " << n;
  }
  EXPECT_EQ(stream.frames[12].u, 128);  // the blank frame: black with neutral chroma
  EXPECT_EQ(stream.frames[12].v, 128);
  EXPECT_EQ(outcome.err, "cutweave: aligned by frame counts; times from the first clip's frame rate 30000/1001 and the "
                         "second's frame rate 25/1 (versions converted between frame rates align by duration: "
                         "--align-by time).\ncutweave: 3 aligned rows in " +
                             (scratch_.Path() / "cutweave.txt").string() + ", 24 comparison frames written to out.y4m\n");

  // Standard output gets the same stream.
  const std::string file = ReadWholeFile("out.y4m");
  EXPECT_EQ(RunCutweave("first.txt second.txt --quiet --first-clip pattern:64x36:yv12:30000/1001 "
                "--second-clip pattern:64x36:i420 --y4m -")
                .out,
            file);
}

// Every frame of the examples' clip against the report's rows, sampled as
// first frame, one third, two thirds and last frame of each side's scene.
TEST_F(CutweaveCommand, StreamsTheExamplesClipInTheOrderOfTheReport) {
  const ProgramRun outcome = RunCutweave(kExampleArguments + " --first-clip pattern:32x18 --second-clip pattern:32x18 --y4m out.y4m");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Stream stream = ParseY4m(ReadWholeFile("out.y4m"), 32, 18);
  ASSERT_TRUE(stream.wellFormed);
  std::istringstream report(ReadWholeFile("cutweave.txt"));
  std::vector<FrameStamp> expected;
  for (std::string line; std::getline(report, line);) {
    std::istringstream fields(line);
    for (const int clip : {1, 2}) {
      std::string field;
      std::getline(fields, field, '\t');
      int first = 0, last = 0;
      // An empty field makes sscanf return EOF instead of 2, which marks the side as absent. The
      // shift in the third column is not read.
      const bool present = std::sscanf(field.c_str(), "%d...%d", &first, &last) == 2;
      // Multiplying before dividing keeps both ends exact: for 0...99 the values of e give 0, 33,
      // 66 and 99. Dividing first would lose the remainder and could miss the last frame.
      for (int e = 0; e < 4; ++e) expected.push_back(present ? FrameStamp{first + (last - first) * e / 3, clip} : kBlank);
    }
  }
  // Ties the expectation to the known size of the examples, so a short or empty report cannot pass
  // by matching an equally short stream.
  ASSERT_EQ(expected.size(), 296u);
  ASSERT_EQ(stream.frames.size(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(stream.frames[n].stamp, expected[n]) << "frame " << n;
}

TEST_F(CutweaveCommand, RefusesFramesOfAFirstClipThatIsNotYV12) {
  for (const std::string source : {"rgb32", "yuy2", "rgb24"}) {
    SCOPED_TRACE(source);
    const ProgramRun outcome = RunCutweave("first.txt second.txt --y4m out.y4m --first-clip pattern:64x36:" + source);
    EXPECT_EQ(outcome.status, 1);
    std::string upper = source;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(outcome.err, "cutweave: Cutweave requires YV12, and the first clip is " + upper +
                               "; --y4m needs the comparison clip's frames.\n");
    // Known before the call, so no output is touched, the report included.
    EXPECT_FALSE(fs::exists("out.y4m"));
    EXPECT_FALSE(fs::exists("cutweave.txt"));
    // The alignment itself needs no frame: without --y4m the run succeeds.
    EXPECT_EQ(RunCutweave("first.txt second.txt --quiet --first-clip pattern:64x36:" + source).status, 0);
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...99\t0...99\t0\n100...249\t\t\n250...299\t100...149\t-150\n");
    fs::remove("cutweave.txt");
  }
}

// Known before the first frame, so refused before any output is touched.
TEST_F(CutweaveCommand, RefusesASecondClipWhoseFramesDoNotFitTheStreamBeforeWritingAnything) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"pattern:32x18", "cutweave: The second clip's frames are 32 x 18 YV12, but a Y4M stream holds the first "
                        "clip's, 64 x 36 YV12; give clips of one size and format, or let --second-clip-size fit "
                        "scale a video file.\n"},
      {"pattern:64x36:yuy2", "cutweave: The second clip's frames are 64 x 36 YUY2, but a Y4M stream holds the first "
                             "clip's, 64 x 36 YV12; give clips of one size and format, or let --second-clip-size "
                             "fit scale a video file.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    WriteWholeFile("cutweave.txt", "an earlier report\n");
    WriteWholeFile("out.y4m", "an earlier stream");
    const ProgramRun outcome =
        RunCutweave(std::string("first.txt second.txt --first-clip pattern:64x36 --y4m out.y4m --second-clip ") + c.source);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), "an earlier report\n");
    EXPECT_TRUE(testing::SameBytes(ReadWholeFile("out.y4m"), "an earlier stream"));
  }
  // Without --y4m the sizes may differ.
  EXPECT_EQ(RunCutweave("first.txt second.txt --quiet --first-clip pattern:64x36 --second-clip pattern:32x18").status, 0);
}

TEST_F(CutweaveCommand, BadOptionsGiveTheUsageAndStatus2) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  // The cases cover missing and surplus arguments, an option without its value, and values that do
  // not parse. 2147483648 is one more than a 32-bit int can hold, so it must be refused and not
  // wrap round to a negative cost.
  const Case cases[] = {
      {"", "cutweave: FIRST_SCENES is required."},
      {"first.txt", "cutweave: SECOND_SCENES is required."},
      {"first.txt second.txt third.txt", "cutweave: The following argument was not expected: third.txt."},
      {"first.txt second.txt --bogus", "cutweave: The following argument was not expected: --bogus."},
      {"first.txt second.txt --skipcost", "cutweave: --skipcost: 1 required N missing."},
      {"first.txt second.txt --skipcost 2x", "cutweave: --skipcost: \"2x\" is not a whole number from -2147483648 to 2147483647."},
      {"first.txt second.txt --mergecost 2147483648",
       "cutweave: --mergecost: \"2147483648\" is not a whole number from -2147483648 to 2147483647."},
      {"first.txt second.txt --second-clip-size half",
       "cutweave: --second-clip-size: \"half\" is neither fit nor native."},
      {"first.txt second.txt --second-clip pattern:0x10",
       "cutweave: --second-clip: The size \"0x10\" of \"pattern:0x10\" is not WIDTHxHEIGHT with two whole numbers "
       "from 1 up."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun outcome = RunCutweave(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    // The message is the first line alone; the usage text that follows is looked for separately.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), c.message);
    EXPECT_NE(outcome.err.find("\nusage: cutweave FIRST_SCENES SECOND_SCENES [--skipcost N] [--mergecost N]\n"),
              std::string::npos);
    // Bad options must end the run before the alignment starts, so no report may appear in any of
    // the cases.
    EXPECT_FALSE(fs::exists("cutweave.txt"));
  }
  // Help that was asked for is a success and goes to standard output, unlike the usage shown after
  // an error.
  const ProgramRun help = RunCutweave("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: cutweave [OPTIONS] FIRST_SCENES SECOND_SCENES"), std::string::npos);
  EXPECT_NE(help.out.find("--y4m FILE|-"), std::string::npos);
}

// A file that is no scene list at all says what it is and what to do: a
// byte-order mark, UTF-16 text, or a video given in the list's place.
TEST_F(CutweaveCommand, SaysWhatAFileGivenAsASceneListIsInstead) {
  const std::string refused = "cutweave: Scene list \"wrong\" does not begin with a frame count and a first scene start. ";
  struct Case {
    std::string content;
    std::string hint;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" "150\n0\n100\n", "It begins with a UTF-8 byte-order mark"},
      {std::string("\xFF\xFE" "1\0" "5\0", 6), "It is UTF-16 text"},
      {std::string("\x1A\x45\xDF\xA3\x01\0\0\0", 8), "It looks like a video file: make its scene list with cutweave-scenes detect"},
      {std::string("\0\0\0\x20" "ftypisom", 12), "It looks like a video file"},
      {"scenes: 0, 100\n", ""},  // text of another kind: the plain refusal
  };
  for (const Case& c : cases) {
    WriteWholeFile("wrong", c.content);
    const ProgramRun run = RunCutweave("wrong second.txt");
    EXPECT_EQ(run.status, 1);
    if (c.hint.empty()) {
      EXPECT_EQ(run.err, refused.substr(0, refused.size() - 1) + "\n");
    } else {
      EXPECT_EQ(run.err.rfind(refused + c.hint, 0), 0u) << run.err;
    }
  }
}

TEST_F(CutweaveCommand, FailuresToReadOrWriteGiveOneLineAndStatus1) {
  const ProgramRun missing = RunCutweave("first.txt missing.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "cutweave: Cannot open scene list \"missing.txt\".\n");
  EXPECT_FALSE(fs::exists("cutweave.txt"));

  fs::create_directory("folder");
  EXPECT_EQ(RunCutweave("folder second.txt").err,
            "cutweave: Cannot read the scene list \"folder\": Is a directory.\n");

  WriteWholeFile("empty.txt", "");
  const ProgramRun empty = RunCutweave("first.txt empty.txt");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "cutweave: Scene list \"empty.txt\" does not begin with a frame count and a first scene start.\n");

  const ProgramRun noModule = RunCutweave("first.txt second.txt --plugin ./nowhere.so");
  EXPECT_EQ(noModule.status, 1);
  EXPECT_EQ(noModule.err, "cutweave: Cannot load the plug-in module \"./nowhere.so\": cannot open shared object file: "
                          "No such file or directory.\n");

  const ProgramRun noStream = RunCutweave("first.txt second.txt --y4m folder/sub/out.y4m");
  EXPECT_EQ(noStream.status, 1);
  EXPECT_EQ(noStream.err, "cutweave: Cannot write \"folder/sub/out.y4m\": No such file or directory.\n");

  // A report that cannot be written: its name is taken by a directory.
  fs::remove("cutweave.txt");
  fs::create_directory("cutweave.txt");
  const ProgramRun noReport = RunCutweave("first.txt second.txt");
  EXPECT_EQ(noReport.status, 1);
  EXPECT_EQ(noReport.err, "cutweave: Cannot write \"cutweave.txt\": Is a directory.\n");
}

TEST_F(CutweaveCommand, RunsFromAnyDirectoryWithTheModuleBesideIt) {
  fs::create_directories("elsewhere/deeper");
  fs::current_path("elsewhere/deeper");
  // Worked out after the change of directory, because fs::relative measures from the current one.
  // The program is thus started by a path that climbs out of the scratch directory, while its
  // plug-in module still has to be found beside the program.
  const std::string program = fs::relative(testing::BuiltFile("cutweave")).string();
  // A name without a slash would be looked up on the PATH and could start some other program.
  ASSERT_EQ(program.find('/') == std::string::npos, false);
  const ProgramRun outcome = RunCommandLine(program + " ../../first.txt ../../second.txt --quiet");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The report lands in the directory the program was run from, not beside the lists or the
  // program.
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...99\t0...99\t0\n100...249\t\t\n250...299\t100...149\t-150\n");
  // Goes back before the fixture is torn down, so the working directory is no longer a folder deep
  // inside the scratch directory.
  fs::current_path(scratch_.Path());
}

}  // namespace
}  // namespace cutweave
