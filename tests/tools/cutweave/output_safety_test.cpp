// Both tools run as a user would on real file systems: outputs whole or untouched, every failure said and refused early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/short_description.h"
#include "tests/support/stopped_run.h"
#include "tools/common/input_limits.h"

extern char** environ;

namespace cutweave {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::ReadWholeFile;
using testing::RunCommandLine;
using testing::ScratchDirectory;
using testing::SameBytes;
using testing::StoppedRun;
using testing::WriteWholeFile;

const std::string Bin = CUTWEAVE_BINARY_DIR "/bin/";
const std::string Examples = CUTWEAVE_SOURCE_DIR "/examples/";

// The message, without the usage that may follow it.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

class OutputSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile("first.txt", "300 0 100 250\n");
    WriteWholeFile("second.txt", "150\n0\n100\n");
  }
  ScratchDirectory scratch_;
};

// A file-size limit cuts every output short: each is left as it was, the
// report too, and the run says which one failed. The limit counts 512-byte
// blocks; the examples' report needs more than one.
TEST_F(OutputSafety, AFileSizeLimitLeavesEveryEarlierOutputWhole) {
  struct Case {
    const char* what;
    std::string arguments;
    const char* output;
    const char* limitBlocks;
    const char* message;
  };
  const Case cases[] = {
      {"report", Examples + "broadcast.txt " + Examples + "disc.txt --quiet", "cutweave.txt", "1",
       "could not be written whole."},
      {"y4m", "first.txt second.txt --quiet --y4m out.y4m", "out.y4m", "64", "Cannot write \"out.y4m\": File too large."},
      {"map", Examples + "broadcast.txt " + Examples + "disc.txt --quiet --map map.csv", "map.csv", "3",
       "Cannot write \"map.csv\": File too large."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("cutweave.txt");
    WriteWholeFile(c.output, "the earlier output\n");
    const ProgramRun outcome = RunCommandLine(std::string("ulimit -f ") + c.limitBlocks + "; exec " + Bin + "cutweave " + c.arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(SameBytes(ReadWholeFile(c.output), "the earlier output\n"));
  }
  WriteWholeFile("list.txt", "the earlier list\n");
  const ProgramRun scenes =
      RunCommandLine("seq 1 3 30000 > cuts.txt; ulimit -f 8; exec " + Bin + "cutweave-scenes convert cuts.txt --frames 40000 -o list.txt");
  EXPECT_EQ(scenes.status, 1);
  EXPECT_EQ(scenes.err, "cutweave-scenes: Cannot write \"list.txt\": File too large.\n");
  EXPECT_EQ(ReadWholeFile("list.txt"), "the earlier list\n");
}

// Killed while it writes the comparison clip, the command leaves the earlier
// clip as it was; only its temporary file remains beside it. The run is
// stopped at its first progress line, which comes after frame 0 has gone to
// the stream; a frame of 1920 x 1080 outgrows the writer's buffer, so the
// stream has begun to reach the temporary file when the kill lands.
TEST_F(OutputSafety, AKilledRunLeavesTheEarlierClipWhole) {
  WriteWholeFile("long.txt", "40000 0 10000 20000 30000\n");
  const std::string earlier = "the earlier clip\n";
  WriteWholeFile("out.y4m", earlier);
  StoppedRun run(Bin + "cutweave", {"long.txt", "long.txt", "--first-clip", "pattern:1920x1080", "--second-clip",
                                    "pattern:1920x1080", "--y4m", "out.y4m"});
  ASSERT_TRUE(run.Stopped()) << "the run ended, with wait status " << run.Status() << ", before its progress line";
  std::vector<fs::path> temporaries;
  for (const auto& entry : fs::directory_iterator(".")) {
    if (entry.path().filename().string().starts_with(".out.y4m.")) temporaries.push_back(entry.path());
  }
  ASSERT_EQ(temporaries.size(), 1u) << "the stream is not being written beside the target";
  EXPECT_EQ(ReadWholeFile(temporaries[0]).substr(0, 10), "YUV4MPEG2 ") << "the stream has not begun";
  EXPECT_TRUE(SameBytes(ReadWholeFile("out.y4m"), earlier)) << "while the run writes";

  const int status = run.Kill();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
  EXPECT_TRUE(SameBytes(ReadWholeFile("out.y4m"), earlier)) << "after the kill";
}

// Twenty runs at once in one folder, of two different alignments: the
// report left is one of the two, byte for byte, never a splice.
TEST_F(OutputSafety, ConcurrentRunsLeaveOneWholeReport) {
  WriteWholeFile("other-first.txt", "500 0 40 90 200 480\n");
  WriteWholeFile("other-second.txt", "520 0 40 95 210 500\n");
  ASSERT_EQ(RunCommandLine(Bin + "cutweave first.txt second.txt --quiet").status, 0);
  const std::string one = ReadWholeFile("cutweave.txt");
  ASSERT_EQ(RunCommandLine(Bin + "cutweave other-first.txt other-second.txt --quiet").status, 0);
  const std::string other = ReadWholeFile("cutweave.txt");
  ASSERT_NE(one, other);

  // The runs wait at a shared lock that is held until all have started, so
  // that they run at once however quickly each one starts and ends; each
  // says its exit status and keeps its messages in a file of its own.
  std::string all = "exec 9>gate; flock -x 9; ";
  for (int k = 0; k < 20; ++k) {
    const std::string lists = k % 2 == 0 ? "first.txt second.txt" : "other-first.txt other-second.txt";
    all += "{ flock -s gate true 9>&-; " + Bin + "cutweave " + lists + " --quiet 2>err." + std::to_string(k) +
           " 9>&-; echo \"$?\" >status." + std::to_string(k) + "; } 9>&- & ";
  }
  ASSERT_EQ(RunCommandLine(all + "flock -u 9; wait").status, 0);
  for (int k = 0; k < 20; ++k) {
    const std::string run = std::to_string(k);
    EXPECT_EQ(ReadWholeFile("status." + run), "0\n") << "run " << run << " said: " << ReadWholeFile("err." + run);
  }
  const std::string left = ReadWholeFile("cutweave.txt");
  EXPECT_TRUE(left == one || left == other) << left;
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

// An output that is an input, or another output, is refused before
// anything is written; so are empty names and an --html folder that is a file.
TEST_F(OutputSafety, RefusesAliasedOutputsBeforeWritingAnything) {
  fs::create_symlink("first.txt", "link.txt");
  WriteWholeFile("page", "a file");
  struct Case {
    const char* arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"--y4m first.txt", 1,
       "cutweave: --y4m \"first.txt\" is the same file as the scene list \"first.txt\", which the run would "
       "overwrite.\n"},
      {"--map link.txt", 1,
       "cutweave: --map \"link.txt\" is the same file as the scene list \"first.txt\", which the run would "
       "overwrite.\n"},
      {"--map ./cutweave.txt", 1,
       "cutweave: The report \"cutweave.txt\" and --map \"./cutweave.txt\" are the same file; give each output a name "
       "of its own.\n"},
      {"--map out.csv --y4m out.csv", 1,
       "cutweave: --y4m \"out.csv\" and --map \"out.csv\" are the same file; give each output a name of its own.\n"},
      {"--html page", 1, "cutweave: --html \"page\" is a file, not a folder.\n"},
      {"--map \"\"", 2, "cutweave: --map: An empty name names no file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    WriteWholeFile("cutweave.txt", "the earlier report\n");
    const ProgramRun outcome = RunCommandLine(Bin + "cutweave first.txt second.txt " + c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(FirstLine(outcome.err), c.message);
    EXPECT_EQ(ReadWholeFile("first.txt"), "300 0 100 250\n");
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), "the earlier report\n");
    EXPECT_FALSE(fs::exists("out.csv"));
  }
  // The report in place of a scene list would overwrite it as well.
  WriteWholeFile("cutweave.txt", "300 0 100 250\n");
  const ProgramRun report = RunCommandLine(Bin + "cutweave cutweave.txt second.txt");
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "300 0 100 250\n");
}

// The map with each clip's scene list named LIST, for maps whose lists were given by other names.
std::string WithoutListNames(const std::string& map) {
  return std::regex_replace(map, std::regex("scene_list=[^ \n]*"), "scene_list=LIST");
}

// A scene list read from a pipe, a FIFO or `<(...)` is read once, whole, into
// a private copy that is gone after the run: the report and the map are the
// plain files', and the map names each list as it was given.
TEST_F(OutputSafety, APipedSceneListAlignsAsTheFile) {
  fs::copy_file(Examples + "broadcast.txt", "a.txt");
  fs::copy_file(Examples + "disc.txt", "b.txt");
  fs::create_directory("tmp");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  const std::string cutweave = "TMPDIR=tmp " + Bin + "cutweave ";
  const ProgramRun plain = RunCommandLine(cutweave + "a.txt b.txt --quiet --map map.csv");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string report = ReadWholeFile("cutweave.txt");
  const std::string map = ReadWholeFile("map.csv");
  EXPECT_EQ(report, ReadWholeFile(Examples + "expected-cutweave.txt"));
  ASSERT_THAT(map, ::testing::HasSubstr("scene_list=a.txt "));

  struct Case {
    const char* what;
    std::string commandLine;
    const char* firstName;  // as the map names the first list
  };
  const Case cases[] = {
      {"both through <(...)", cutweave + "<(cat a.txt) <(cat b.txt) --quiet --map map.csv", "/dev/fd/"},
      {"a pipe on standard input", "cat a.txt | " + cutweave + "/dev/stdin b.txt --quiet --map map.csv", "/dev/stdin "},
      {"a FIFO", "(cat a.txt >fifo &); " + cutweave + "fifo b.txt --quiet --map map.csv", "fifo "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("cutweave.txt");
    fs::remove("map.csv");
    const ProgramRun piped = RunCommandLine(c.commandLine);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), report);
    const std::string pipedMap = ReadWholeFile("map.csv");
    EXPECT_THAT(pipedMap, ::testing::HasSubstr(std::string("# first name=pattern scene_list=") + c.firstName));
    EXPECT_EQ(WithoutListNames(pipedMap), WithoutListNames(map));
    EXPECT_TRUE(fs::is_empty("tmp")) << "a copy of a scene list was left behind";
  }
}

// A scene list that no run could use is refused with one line naming it, as
// given, before the plug-in reads it or, for a stream, as soon as its copy
// passes the limit; the copy is gone after the failure too.
TEST_F(OutputSafety, AnUnfitSceneListIsRefusedNamedAsGiven) {
  fs::create_directory("tmp");
  fs::create_directory("folder");
  WriteWholeFile("big.txt", "");
  fs::resize_file("big.txt", MaxInputBytes + 1);  // sparse: nothing to read until the limit
  const std::string cutweave = "TMPDIR=tmp " + Bin + "cutweave ";
  const std::string tooLarge = "\": it is larger than the 256 MiB that a scene list may hold.\n";
  struct Case {
    const char* what;
    std::string commandLine;
    std::string message;  // a regular expression for all of standard error
  };
  std::vector<Case> cases = {
      {"an endless pipe", "yes 0 | " + cutweave + "first.txt /dev/stdin --map map.csv",
       "cutweave: Cannot read the scene list \"/dev/stdin" + tooLarge},
      {"a regular file over the limit", cutweave + "big.txt second.txt --map map.csv",
       "cutweave: Cannot read the scene list \"big\\.txt" + tooLarge},
      {"a directory", cutweave + "first.txt folder", "cutweave: Cannot read the scene list \"folder\": Is a directory\\.\n"},
      {"a piped list the plug-in cannot read", cutweave + "<(echo x) second.txt --map map.csv",
       "cutweave: Scene list \"/dev/fd/[0-9]+\" does not begin with a frame count and a first scene start\\.\n"},
  };
  // A twin made here, or /dev/zero itself where devices cannot be made.
  const std::string zero = ::mknod("zero", S_IFCHR | 0666, makedev(1, 5)) == 0 ? "zero" : "/dev/zero";
  cases.push_back({"a twin of /dev/zero", cutweave + zero + " second.txt", "cutweave: Cannot read the scene list \"" + zero + tooLarge});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun outcome = RunCommandLine(c.commandLine);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(std::regex_match(outcome.err, std::regex(c.message))) << outcome.err;
    EXPECT_FALSE(fs::exists("cutweave.txt"));
    EXPECT_FALSE(fs::exists("map.csv"));
    EXPECT_TRUE(fs::is_empty("tmp")) << "a copy of a scene list was left behind";
  }
}

// What a program took of an endless stream of zeros on its standard input
// before it closed the pipe, and how it ended.
struct FedRun {
  std::size_t fed = 0;     // bytes the pipe took, the program's reads and the pipe's buffer
  std::size_t buffer = 0;  // what the pipe holds unread at most
  int status = -1;
  std::string err;
};

// Runs `program` with `arguments` on a pipe fed zeros until the program
// closes it, or `most` bytes have gone in; the bytes fed bound what the
// program read without a clock, however fast it reads.
FedRun FeedZeros(const std::string& program, const std::vector<std::string>& arguments, std::size_t most) {
  int pipe[2];
  EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  FedRun run;
  run.buffer = static_cast<std::size_t>(::fcntl(pipe[1], F_GETPIPE_SZ));
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipe[0], STDIN_FILENO);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "fed.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[0]);
  EXPECT_EQ(spawned, 0) << program;
  // A closed pipe answers with EPIPE rather than ending the test.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  const std::vector<char> zeros(std::size_t{1} << 16, '\0');
  while (spawned == 0 && run.fed < most) {
    const ssize_t wrote = ::write(pipe[1], zeros.data(), std::min(zeros.size(), most - run.fed));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    run.fed += static_cast<std::size_t>(wrote);
  }
  ::close(pipe[1]);
  ::signal(SIGPIPE, previous);
  int status = 0;
  if (spawned == 0) ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadWholeFile("fed.err");
  return run;
}

// Endless and unfit inputs fail at once with one line: a twin of /dev/zero
// made here (or /dev/zero itself where devices cannot be made), a pipe that
// never ends, whose reading stops at the limit, a directory, and values the
// options cannot take.
TEST_F(OutputSafety, EndlessAndUnfitInputsFailAtOnce) {
  const std::string zero = ::mknod("zero", S_IFCHR | 0666, makedev(1, 5)) == 0 ? "zero" : "/dev/zero";
  const std::string tooLong = "\", line 1: the line is longer than 1024 KiB, which no file that cutweave-scenes converts has.\n";
  const ProgramRun device = RunCommandLine(Bin + "cutweave-scenes convert " + zero + " --frames 30");
  EXPECT_EQ(device.status, 1);
  EXPECT_EQ(device.err, "cutweave-scenes: \"" + zero + tooLong);

  constexpr std::size_t LineLimit = std::size_t{1} << 20;
  const FedRun piped = FeedZeros(Bin + "cutweave-scenes", {"convert", "/dev/stdin", "--frames", "30"}, 64 * LineLimit);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, "cutweave-scenes: \"/dev/stdin" + tooLong);
  EXPECT_LE(piped.fed, 2 * LineLimit + piped.buffer) << "read far past the limit";

  fs::create_directory("folder");
  EXPECT_EQ(RunCommandLine(Bin + "cutweave-scenes convert folder --frames 30").err,
            "cutweave-scenes: Cannot read \"folder\": Is a directory.\n");
  struct Case {
    std::string commandLine;
    const char* message;
  };
  const Case cases[] = {
      {Bin + "cutweave first.txt second.txt --skipcost=+-5",
       "cutweave: --skipcost: \"+-5\" is not a whole number from -2147483648 to 2147483647.\n"},
      {Bin + "cutweave-scenes detect v.mp4 --threshold nan", "cutweave-scenes: --threshold: \"nan\" is not a number from 0 to 100.\n"},
      {Bin + "cutweave-scenes detect v.mp4 --threshold 1e1", "cutweave-scenes: --threshold: \"1e1\" is not a number from 0 to 100.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const ProgramRun outcome = RunCommandLine(c.commandLine);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(FirstLine(outcome.err), c.message);
  }
}

}  // namespace
}  // namespace cutweave
