// The programs load FFmpeg's libraries only for runs that read or write video, as the dynamic loader reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_video.h"

namespace cutweave::testing {
namespace {

// The shared objects a run of `program` opened, as the dynamic loader lists
// them; `arguments` are shell words, run in the current directory.
std::string LoadedObjects(const std::string& program, const std::string& arguments) {
  const std::string command = "LD_DEBUG=files " + BuiltFile(program) + " " + arguments;
  const ProgramRun run = RunCommandLine(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.err;
  return run.err;
}

bool LoadsFfmpeg(const std::string& loaded) {
  return loaded.find("libavcodec.so") != std::string::npos || loaded.find("libavformat.so") != std::string::npos;
}

class VideoModuleLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile("first.txt", "60 0 30\n");
    WriteWholeFile("second.txt", "60 0 25\n");
    WriteWholeFile("cuts.txt", "30\n");
    TestVideoOptions options;
    options.width = 64;
    options.height = 48;
    options.frameCount = 60;
    EncodeTestVideo("clip.mkv", options, StampedPainter());
  }

  const ScratchDirectory scratch_;
};

TEST_F(VideoModuleLoading, RunsWithoutVideoLoadNoFfmpegLibrary) {
  for (const auto& [program, arguments] : {std::pair{"cutweave", "--help"},
                                           {"cutweave", "first.txt second.txt --quiet --y4m out.y4m --map map.csv"},
                                           {"cutweave-scenes", "--help"},
                                           {"cutweave-scenes", "convert cuts.txt --frames 60 -o list.txt"}}) {
    const std::string loaded = LoadedObjects(program, arguments);
    EXPECT_FALSE(LoadsFfmpeg(loaded)) << program << " " << arguments;
    EXPECT_EQ(loaded.find("cutweave_video.so"), std::string::npos) << program << " " << arguments;
  }
}

TEST_F(VideoModuleLoading, RunsWithVideoLoadTheVideoModule) {
  for (const auto& [program, arguments] : {std::pair{"cutweave", "first.txt second.txt --quiet --first-clip clip.mkv"},
                                           {"cutweave", "first.txt second.txt --quiet --html report"},
                                           {"cutweave", "first.txt second.txt --quiet --sheet sheet.png"},
                                           {"cutweave-scenes", "detect clip.mkv -o list.txt"},
                                           {"cutweave-scenes", "convert cuts.txt --video clip.mkv -o list.txt"}}) {
    const std::string loaded = LoadedObjects(program, arguments);
    EXPECT_NE(loaded.find("cutweave_video.so"), std::string::npos) << program << " " << arguments;
    EXPECT_TRUE(LoadsFfmpeg(loaded)) << program << " " << arguments;
  }
}

// A copy of the programs without the module beside them: a run that needs
// video says which module it lacks and exits 1, an --html run before it
// writes anything, and runs without video go on as before.
TEST_F(VideoModuleLoading, AMissingModuleIsAClearErrorOnlyForRunsThatNeedIt) {
  std::filesystem::create_directory("alone");
  for (const char* file : {"cutweave", "cutweave.so", "cutweave-scenes"}) {
    std::filesystem::copy_file(BuiltFile(file), std::string("alone/") + file);
  }
  const std::string module = (std::filesystem::current_path() / "alone" / "cutweave_video.so").string();
  struct Case {
    const char* command;
    int status;
  };
  for (const Case& c : {Case{"alone/cutweave first.txt second.txt --quiet --first-clip clip.mkv", 1},
                        Case{"alone/cutweave first.txt second.txt --quiet --html report", 1},
                        Case{"alone/cutweave-scenes detect clip.mkv", 1},
                        Case{"alone/cutweave first.txt second.txt --quiet", 0},
                        Case{"alone/cutweave-scenes convert cuts.txt --frames 60 -o list.txt", 0}}) {
    const ProgramRun run = RunCommandLine(c.command);
    EXPECT_EQ(run.status, c.status) << c.command;
    const std::string& err = run.err;
    if (c.status == 0) {
      EXPECT_EQ(err, "") << c.command;
    } else {
      EXPECT_NE(err.find(": Cannot load the video module \"" + module + "\""), std::string::npos) << err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("report"));
}

}  // namespace
}  // namespace cutweave::testing
