// The programs as cmake --install lays them out, run from the install with the modules installed beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_video.h"

namespace cutweave::testing {
namespace {

namespace fs = std::filesystem;

// Whether the dynamic loader's LD_DEBUG=files lines in `loaderLines` name `file` as opened.
bool Opened(const std::string& loaderLines, const fs::path& file) {
  return loaderLines.find("file=" + file.string() + " ") != std::string::npos;
}

// The component installed with DESTDIR into the scratch folder: the programs
// in bin/ and their modules in the module folder, where the installed
// programs find them; not the build tree's, nor files of the current
// directory that bear the modules' names.
TEST(InstalledPrograms, RunFromTheInstallWithItsOwnModules) {
  ScratchDirectory scratch;
  const fs::path moduleFolder = CUTWEAVE_PROGRAM_MODULE_DIR;
  if (moduleFolder.is_absolute()) GTEST_SKIP() << moduleFolder << " is outside the install prefix";
  const fs::path root = fs::current_path() / "root";
  const ProgramRun install = RunCommandLine("DESTDIR='" + root.string() + "' '" CUTWEAVE_CMAKE_COMMAND
                                            "' --install '" CUTWEAVE_BINARY_DIR "' --component programs "
                                            "--prefix /opt/cutweave");
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const fs::path bin = root / "opt/cutweave/bin";
  const fs::path modules = root / "opt/cutweave" / moduleFolder;
  for (const fs::path& file : {bin / "cutweave", bin / "cutweave-scenes", bin / "cutweave-retime",
                               modules / "cutweave.so", modules / "cutweave_video.so"}) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file << " is not installed:\n" << install.out;
  }

  WriteWholeFile("first.txt", "60 0 30\n");
  WriteWholeFile("second.txt", "60 0 25\n");
  TestVideoOptions options;
  options.width = 64;
  options.height = 48;
  options.frameCount = 60;
  EncodeTestVideo("clip.mkv", options, StampedPainter());
  ASSERT_EQ(RunProgram("cutweave", "first.txt second.txt --quiet").status, 0);
  const std::string buildTreeReport = ReadWholeFile("cutweave.txt");
  fs::remove("cutweave.txt");
  WriteWholeFile("cutweave.so", "not a module");
  WriteWholeFile("cutweave_video.so", "not a module");

  const ProgramRun aligned =
      RunCommandLine("LD_DEBUG=files " + (bin / "cutweave").string() + " first.txt second.txt --quiet --first-clip clip.mkv");
  ASSERT_EQ(aligned.status, 0) << aligned.err;
  EXPECT_TRUE(Opened(aligned.err, modules / "cutweave.so")) << aligned.err;
  EXPECT_TRUE(Opened(aligned.err, modules / "cutweave_video.so")) << aligned.err;
  EXPECT_EQ(aligned.err.find(CUTWEAVE_BINARY_DIR "/bin/"), std::string::npos) << aligned.err;
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), buildTreeReport);

  const ProgramRun detected =
      RunCommandLine("LD_DEBUG=files " + (bin / "cutweave-scenes").string() + " detect clip.mkv -o list.txt");
  ASSERT_EQ(detected.status, 0) << detected.err;
  EXPECT_TRUE(Opened(detected.err, modules / "cutweave_video.so")) << detected.err;
  EXPECT_TRUE(ReadWholeFile("list.txt").starts_with("60\n0\n")) << ReadWholeFile("list.txt");
}

// The man pages go with the programs, and man finds and renders each from
// the install's share/man. Made from --help, each page must carry what the
// help says, the subcommands' options too.
TEST(InstalledPrograms, ManRendersAPageForEveryProgram) {
#ifndef CUTWEAVE_MAN_PAGES
  GTEST_SKIP() << "help2man was not found when the build was configured, so there are no man pages";
#else
  ScratchDirectory scratch;
  const fs::path root = fs::current_path() / "root";
  const ProgramRun install = RunCommandLine("DESTDIR='" + root.string() + "' '" CUTWEAVE_CMAKE_COMMAND
                                            "' --install '" CUTWEAVE_BINARY_DIR "' --component programs "
                                            "--prefix /opt/cutweave");
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const std::string manPath = (root / "opt/cutweave/share/man").string();
  struct Page {
    const char* program;
    const char* title;
    const char* mentions;
  };
  for (const Page& page : {Page{"cutweave", "CUTWEAVE(1)", "--align-by"},
                           Page{"cutweave-scenes", "CUTWEAVE-SCENES(1)", "--threshold"},
                           Page{"cutweave-retime", "CUTWEAVE-RETIME(1)", "--keep-unmatched"}}) {
    const ProgramRun shown =
        RunCommandLine("MANPATH='" + manPath + "' MANWIDTH=80 man -P cat " + page.program + " 2>&1");
    ASSERT_EQ(shown.status, 0) << page.program << ": " << shown.out;
    EXPECT_TRUE(shown.out.starts_with(page.title)) << shown.out;
    for (const std::string& expected : {std::string(page.mentions), std::string("--version"),
                                        std::string("EXIT STATUS"), std::string("EXAMPLES")}) {
      EXPECT_NE(shown.out.find(expected), std::string::npos) << page.program << " lacks " << expected << ":\n" << shown.out;
    }
  }
#endif
}

}  // namespace
}  // namespace cutweave::testing
