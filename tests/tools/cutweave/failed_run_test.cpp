// A cutweave run that fails leaves every earlier output byte for byte, the report included, and says why in one line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/stopped_run.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::RunProgram;
using testing::WriteWholeFile;

// Every regular file under the current directory with its bytes.
std::map<std::string, std::string> FilesHere() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadWholeFile(entry.path());
  }
  return files;
}

// Whether this build makes thumbnails and sheets (it has FFmpeg's libraries).
bool HasVideoModule() { return fs::exists(testing::BuiltFile("cutweave_video.so")); }

class FailedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile("first.txt", "300 0 100 250\n");
    WriteWholeFile("second.txt", "250 0 100\n");
    WriteWholeFile("cutweave.txt", "the earlier report\n");
    WriteWholeFile("map.json", "the earlier map\n");
    WriteWholeFile("times.txt", "# timestamp format v2\n0\n40\n80\n");
    fs::create_directory("page");
  }
  testing::ScratchDirectory scratch_;
};

// What fails after the alignment is found before the plug-in replaces the
// report, or the earlier report is put back; either way nothing changes.
TEST_F(FailedRun, LeavesEveryEarlierOutputAndTheReport) {
  WriteWholeFile("\xff.txt", "300 0 100 250\n");
  struct Case {
    std::string arguments;
    std::string message;
  };
  for (const Case& c : {
           Case{"first.txt second.txt --first-clip pattern:64x48:yuy2 --y4m out.y4m",
                "Cutweave requires YV12, and the first clip is YUY2; --y4m needs the comparison clip's frames."},
           Case{"first.txt second.txt --first-clip pattern:64x48:rgb32 --sheet out.png",
                "Cutweave requires YV12, and the first clip is RGB32; --sheet needs the comparison clip's frames."},
           Case{"first.txt second.txt --first-clip pattern:1x1 --second-clip pattern:1x1 --html page",
                "Cannot make a thumbnail of a frame smaller than 2x2 pixels, and the first clip's are 1x1; --html "
                "needs thumbnails."},
           Case{"$'\\xff.txt' second.txt --map map.json",
                "--map \"map.json\" would name \"\\xFF.txt\", which is not UTF-8, and JSON holds only UTF-8 text; "
                "rename the file or write the map as CSV."},
           // Fails while writing, after the plug-in has written its report.
           Case{"first.txt second.txt --first-clip pattern:64x48 --second-clip pattern:64x48 --y4m /dev/full",
                "Cannot write \"/dev/full\": No space left on device."},
           Case{"first.txt second.txt --map times.txt --first-timestamps times.txt --second-fps 25 --align-by time",
                "--map \"times.txt\" is the same file as the timestamp file \"times.txt\", which the run would "
                "overwrite."},
       }) {
    SCOPED_TRACE(c.arguments);
    if (!HasVideoModule() && (c.arguments.find("--html") != std::string::npos ||
                              c.arguments.find("--sheet") != std::string::npos))
      continue;
    const auto before = FilesHere();
    const testing::ProgramRun run = RunProgram("cutweave", c.arguments + " --quiet");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "cutweave: " + c.message + "\n");
    EXPECT_EQ(FilesHere(), before);
  }
  // With no earlier report, a run failing after the call leaves none of its own.
  fs::remove("cutweave.txt");
  EXPECT_EQ(RunProgram("cutweave", "first.txt second.txt --first-clip pattern:64x48 --second-clip pattern:64x48 "
                                   "--y4m /dev/full --quiet")
                .status,
            1);
  EXPECT_FALSE(fs::exists("cutweave.txt"));
}

// Both the command and the plug-in read a timestamp file; through a pipe it
// is read once, and aligns as the file does.
TEST_F(FailedRun, ReadsATimestampFileThroughAPipeOnce) {
  std::string times = "# timestamp format v2\n";
  for (int frame = 0; frame <= 300; ++frame) times += std::to_string(frame * 40) + "\n";
  WriteWholeFile("times.txt", times);
  const std::string common = " --quiet --align-by time --first-fps 25 --second-fps 25 --map ";
  const testing::ProgramRun file =
      testing::RunCommandLine(testing::BuiltFile("cutweave") + " first.txt second.txt --first-timestamps times.txt" +
                              common + "file.csv");
  ASSERT_EQ(file.status, 0) << file.err;
  const testing::ProgramRun piped = testing::RunCommandLine(
      testing::BuiltFile("cutweave") + " first.txt second.txt --first-timestamps <(cat times.txt)" + common + "pipe.csv");
  ASSERT_EQ(piped.status, 0) << piped.err;
  const auto withoutFileName = [](std::string map) {
    return std::regex_replace(map, std::regex(" timestamp_file=[^\n]*"), "");
  };
  EXPECT_EQ(withoutFileName(ReadWholeFile("pipe.csv")), withoutFileName(ReadWholeFile("file.csv")));
}

// Runs at once in one folder each check and read back their own report:
// every one exits 0, and each map is the one its pair gives alone.
TEST_F(FailedRun, RunsAtOnceEachReadTheirOwnReport) {
  WriteWholeFile("other-first.txt", "500 0 40 90 200 480\n");
  WriteWholeFile("other-second.txt", "520 0 40 95 210 500\n");
  const std::string pairs[] = {"first.txt second.txt", "other-first.txt other-second.txt"};
  std::string alone[2];
  std::string reports[2];
  for (int pair = 0; pair < 2; ++pair) {
    ASSERT_EQ(RunProgram("cutweave", pairs[pair] + " --quiet --map alone.csv").status, 0);
    alone[pair] = ReadWholeFile("alone.csv");
    reports[pair] = ReadWholeFile("cutweave.txt");
  }
  constexpr int Runs = 16;
  std::string together;
  for (int k = 0; k < Runs; ++k) {
    together += testing::BuiltFile("cutweave") + " " + pairs[k % 2] + " --quiet --map map" + std::to_string(k) +
                ".csv 2>err" + std::to_string(k) + ".txt & pids[" + std::to_string(k) + "]=$!; ";
  }
  together += "for k in \"${!pids[@]}\"; do wait ${pids[$k]}; echo \"$k $?\"; done";
  const testing::ProgramRun run = testing::RunCommandLine(together);
  for (int k = 0; k < Runs; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(run.out.find(std::to_string(k) + " 0\n"), std::string::npos)
        << run.out << ReadWholeFile("err" + std::to_string(k) + ".txt");
    EXPECT_EQ(ReadWholeFile("map" + std::to_string(k) + ".csv"), alone[k % 2]);
  }
  const std::string left = ReadWholeFile("cutweave.txt");
  EXPECT_TRUE(left == reports[0] || left == reports[1]) << left;
}

// cutweave-scenes writes no list over what it converts, whatever link leads there.
TEST_F(FailedRun, ScenesRefusesToWriteOverItsInput) {
  WriteWholeFile("cuts.txt", "10\n20\n");
  fs::create_symlink("cuts.txt", "link.txt");
  const testing::ProgramRun run = RunProgram("cutweave-scenes", "convert cuts.txt --frames 100 -o link.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cutweave-scenes: -o \"link.txt\" is the same file as the input \"cuts.txt\", which the run "
                     "would overwrite.\n");
  EXPECT_EQ(ReadWholeFile("cuts.txt"), "10\n20\n");
}

// SIGTERM (as Ctrl-C's SIGINT) midway removes the run's temporary files and
// scratch folder, leaves every earlier output, and ends the run by the signal.
// The run is stopped at its first progress line, after the comparison clip's
// first frame went to its temporary file, and the signal comes then: an
// event of the run, not a time.
TEST_F(FailedRun, ASignalMidwayLeavesNoTemporary) {
  fs::create_directory("scratch");
  WriteWholeFile("long.txt", "40000 0 10000 20000 30000\n");
  WriteWholeFile("out.y4m", "the earlier clip\n");
  const auto before = FilesHere();
  testing::StoppedRun run(testing::BuiltFile("cutweave"),
                          {"long.txt", "long.txt", "--first-clip", "pattern:1920x1080", "--second-clip",
                           "pattern:1920x1080", "--y4m", "out.y4m"},
                          {"TMPDIR=" + (fs::current_path() / "scratch").string()});
  ASSERT_TRUE(run.Stopped()) << "the run ended, with wait status " << run.Status() << ", before its progress line";
  bool writing = false;
  for (const auto& entry : fs::directory_iterator(".")) writing |= entry.path().filename().string().starts_with(".out.y4m.");
  ASSERT_TRUE(writing) << "the clip's temporary file is not there";
  const int status = run.Signal(SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the run did not end by SIGTERM: " << status;
  EXPECT_EQ(FilesHere(), before);
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (entry.path().filename().string().starts_with(".") || entry.path().parent_path() == "./scratch")
      left.push_back(entry.path().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{}) << "temporaries left";
}

// The page's clean-up removes only thumbnails an earlier page of ours wrote:
// a scene list named like a thumbnail stays, and so does an output written
// over a name an earlier page used.
TEST_F(FailedRun, PageCleanUpRemovesNoInputAndNoOutput) {
  if (!HasVideoModule()) GTEST_SKIP() << "this build has no FFmpeg, so no page";
  ASSERT_EQ(RunProgram("cutweave", "first.txt second.txt --quiet --first-clip pattern:64x48 --second-clip "
                                   "pattern:64x48 --html page")
                .status,
            0);
  std::string earlier;
  for (const auto& entry : fs::directory_iterator("page/thumbs")) earlier = entry.path().string();
  ASSERT_FALSE(earlier.empty());
  const std::string lookalike = "page/thumbs/first-7-0123456789abcdef.jpg";
  WriteWholeFile(lookalike, "300 0 150\n");
  WriteWholeFile("other.txt", "250 0 120\n");
  const testing::ProgramRun second =
      RunProgram("cutweave", lookalike + " other.txt --quiet --first-clip pattern:32x24 --second-clip pattern:32x24 "
                                         "--html page --map " + earlier);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(ReadWholeFile(lookalike), "300 0 150\n");
  EXPECT_NE(ReadWholeFile(earlier).find("\nrow,kind,"), std::string::npos) << "the map is gone";
}

}  // namespace
}  // namespace cutweave
