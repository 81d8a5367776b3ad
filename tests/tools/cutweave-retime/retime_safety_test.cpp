// What cutweave-retime refuses: each case a clear line, exit status 1, and every file that was there left byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Every regular file in the current directory with its bytes (links as the bytes they lead to).
std::map<std::string, std::string> FilesHere() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadWholeFile(entry.path());
  }
  return files;
}

// SubRip events one a second from 1 s; the disc's lists below put events 11
// to 12 (23 to 26 s) in the scene the broadcast lacks.
std::string SubRip(int events) {
  std::string text;
  for (int k = 0; k < events; ++k) {
    const int second = 1 + 2 * k;
    char block[96];
    std::snprintf(block, sizeof block, "%d\n00:00:%02d,000 --> 00:00:%02d,500\nevent %d\n\n", k + 1, second, second,
                  k + 1);
    text += block;
  }
  return text;
}

class RetimeSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile("disc.txt", "1300 0 240 540 610 1020\n");
    WriteWholeFile("broadcast.txt", "1302 0 72 312 612 1022\n");
    const testing::ProgramRun map =
        testing::RunProgram("cutweave", "broadcast.txt disc.txt --quiet --first-clip pattern:64x48:yv12:24000/1001 "
                                        "--second-clip pattern:64x48:yv12:24000/1001 --map map.json");
    ASSERT_EQ(map.status, 0) << map.err;
    WriteWholeFile("out.srt", "the earlier output\n");
  }
  testing::ScratchDirectory scratch_;
};

TEST_F(RetimeSafety, RefusesWithOneLineAndLeavesEveryFileAsItWas) {
  const std::string twenty = SubRip(20);
  const std::size_t tenth = twenty.find("\n10\n");
  struct Case {
    std::string name;
    std::string setUp;  // shell commands run before
    std::string arguments;
    std::string message;
  };
  WriteWholeFile("nul.srt", twenty.substr(0, tenth) + std::string(1, '\0') + twenty.substr(tenth));
  WriteWholeFile("far.srt", "1\n99999999:00:00,000 --> 99999999:00:01,000\nfar\n");
  WriteWholeFile("far.ass", "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
                            "Dialogue: 0,0:00:01.00,0:00:02.00,Default,near\n"
                            "Dialogue: 0,999999999:00:00.00,999999999:00:01.00,Default,far\n");
  WriteWholeFile("binary.srt", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x7f'));
  WriteWholeFile("bad.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nfine\n\n0:11.000 --> 00:12.000\nunread\n");
  WriteWholeFile("ok.srt", twenty);
  WriteWholeFile("skipped.srt", "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:05,000 --> soon\nB\n\n"
                                "3\n00:00:07,000 --> 00:00:08,000\nC\n");
  WriteWholeFile("skipped.ass", "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
                                "Dialogue: 0,0:00:01.00,0:00:02.00,Default,a\n"
                                "Dialogue: 0,0:00:0x.00,0:00:02.00,Default,b\n"
                                "Dialogue: 0,0:00:03.00,0:00:04.00,Default,c\n");
  for (const Case& c : {
           Case{"a NUL byte", "", "--map map.json nul.srt out.srt",
                "\"nul.srt\", line 36: the file holds a NUL byte, where reading would stop and lose every event "
                "after it; it is not a text subtitle file in UTF-8 or a single-byte encoding."},
           Case{"a SubRip time past any programme", "", "--map map.json far.srt out.srt",
                "\"far.srt\", line 2: the time \"99999999:00:00\" is later than 100000 hours, which no subtitle "
                "time can be."},
           Case{"a SubStation time past any programme", "", "--map map.json far.ass out.ass",
                "\"far.ass\", line 7: the time \"999999999:00:00.00\" is later than 100000 hours, which no "
                "subtitle time can be."},
           Case{"a binary file", "", "--map map.json binary.srt out.srt",
                "Cannot read \"binary.srt\": FFmpeg's SubRip reader found no event in it, so it is no SubRip file."},
           Case{"a SubRip event FFmpeg passes over", "", "--map map.json skipped.srt out.srt",
                "Cannot read \"skipped.srt\" whole: FFmpeg's SubRip reader took 2 of the 3 events its lines hold; "
                "the event at line 6 was not read."},
           Case{"a SubStation event FFmpeg passes over", "", "--map map.json skipped.ass out.ass",
                "Cannot read \"skipped.ass\" whole: FFmpeg's SubStation reader took 2 of the 3 events its lines "
                "hold; the event at line 7 was not read."},
           Case{"a cue timing the reader rejects", "", "--map map.json bad.vtt out.vtt",
                "\"bad.vtt\", line 6: the cue timing \"0:11.000 --> 00:12.000\" cannot be read; WebVTT writes "
                "[HH:]MM:SS.mmm --> [HH:]MM:SS.mmm."},
           Case{"OUT a link to the map", "ln -sf map.json link.srt", "--map map.json ok.srt link.srt",
                "OUT \"link.srt\" is the same file as the map \"map.json\", which the run would overwrite."},
           Case{"OUT a hard link to IN", "ln -f ok.srt same.srt", "--map map.json ok.srt same.srt",
                "OUT \"same.srt\" is the same file as IN \"ok.srt\", which the run would overwrite."},
           Case{"an endless IN", "", "--map map.json /dev/zero out.srt",
                "\"/dev/zero\", line 1: the line is longer than 1024 KiB, which no file that cutweave-retime reads "
                "has."},
           Case{"an endless map", "", "--map /dev/zero ok.srt out.srt",
                "Cannot read \"/dev/zero\": it is larger than the 256 MiB that an input of cutweave-retime may "
                "hold."},
           Case{"a missing map", "", "--map missing.json ok.srt out.srt",
                "Cannot read \"missing.json\": No such file or directory."},
       }) {
    SCOPED_TRACE(c.name);
    if (!c.setUp.empty()) {
      ASSERT_EQ(testing::RunCommandLine(c.setUp).status, 0);
    }
    const auto before = FilesHere();
    const testing::ProgramRun run = testing::RunProgram("cutweave-retime", c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "cutweave-retime: " + c.message + "\n");
    EXPECT_EQ(FilesHere(), before);
  }
}

// Read once, from a pipe as from a file, the format told by the content;
// and every event of the file is counted once, those after the lists' end
// among the dropped.
TEST_F(RetimeSafety, ReadsPipesAndCountsEveryEventOnce) {
  WriteWholeFile("ok.srt", SubRip(20) + "21\n00:01:00,000 --> 00:01:01,000\nafter the end\n");
  const testing::ProgramRun fromFile = testing::RunProgram("cutweave-retime", "--map map.json ok.srt file.srt");
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.err,
            "cutweave-retime: moved 18 events onto the first version's timing (11 by +3.003 s, 7 by +0.083 s); "
            "dropped 2 in scenes the first version lacks; dropped 1 after the last scene of the second version.\n");
  const testing::ProgramRun piped =
      testing::RunCommandLine(testing::BuiltFile("cutweave-retime") +
                              " --map <(cat map.json) --keep-unmatched <(cat ok.srt) piped.srt");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err,
            "cutweave-retime: moved 18 events onto the first version's timing (11 by +3.003 s, 7 by +0.083 s); kept "
            "2 events in scenes the first version lacks, moved as the nearest scene both have; dropped 0 in scenes "
            "the first version lacks; dropped 1 after the last scene of the second version.\n");
  const auto events = [](const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find("-->"); at != std::string::npos; at = text.find("-->", at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(events(ReadWholeFile("file.srt")), 18);
  EXPECT_EQ(events(ReadWholeFile("piped.srt")), 20);
}

}  // namespace
}  // namespace cutweave
