// The cutweave command weighing the pictures: generated pairs with faults that scene lengths cannot resolve.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

using testing::ProgramRun;
using testing::ReadWholeFile;
using testing::ScratchDirectory;
using testing::WriteWholeFile;

ProgramRun RunCommand(const std::string& arguments) { return testing::RunProgram("cutweave", arguments); }

// A scene of a generated version: `length` frames of shot `shot` from its frame `from` on.
struct ShotScene {
  int shot;
  int length;
  int from = 0;
};

// Shot k: soft waves of frequencies and phases of its own, moving a little
// from frame to frame, so that every frame of a shot differs from the next.
std::string ShotLuma(int k) {
  const int a = 1 + k % 3, b = 1 + k / 3 % 3, c = k % 2 + 1;
  std::ostringstream text;
  text << "128+60*sin(2*PI*" << a << "*X/W+" << k << "*1.7+N*0.08)*cos(2*PI*" << b << "*Y/H-" << k
       << "*1.7)+30*sin(2*PI*(X/W+Y/H)*" << c << "+N*0.05)";
  return text.str();
}

// Encodes the scenes one after another, losslessly, into `file` with
// FFmpeg's lavfi sources; false when ffmpeg is missing or fails.
bool EncodeVersion(const std::string& file, const std::vector<ShotScene>& scenes, const std::string& size) {
  std::string inputs, chains, joined;
  for (std::size_t k = 0; k < scenes.size(); ++k) {
    const ShotScene& scene = scenes[k];
    inputs += " -f lavfi -i color=c=gray:s=" + size + ":r=25";
    chains += "[" + std::to_string(k) + ":v]geq=lum='" + ShotLuma(scene.shot) +
              "':cb=128:cr=128,trim=start_frame=" + std::to_string(scene.from) +
              ":end_frame=" + std::to_string(scene.from + scene.length) + ",setpts=PTS-STARTPTS[v" + std::to_string(k) +
              "];";
    joined += "[v" + std::to_string(k) + "]";
  }
  const std::string command = "ffmpeg -nostdin -v error -y" + inputs + " -filter_complex \"" + chains + joined +
                              "concat=n=" + std::to_string(scenes.size()) +
                              ":v=1:a=0,format=yuv420p[o]\" -map \"[o]\" -c:v ffv1 " + file + " >ffmpeg.txt 2>&1";
  return std::system(command.c_str()) == 0;
}

// The scene list of the scenes laid end to end, each cut moved by the
// matching entry of `jitter` (cycled; none when empty).
std::string SceneList(const std::vector<ShotScene>& scenes, const std::vector<int>& jitter = {}) {
  std::string cuts;
  int frame = 0;
  for (std::size_t k = 0; k < scenes.size(); ++k) {
    const int moved = k == 0 || jitter.empty() ? 0 : jitter[k % jitter.size()];
    cuts += " " + std::to_string(frame + moved);
    frame += scenes[k].length;
  }
  return std::to_string(frame) + cuts + "\n";
}

// The first version, and the second with faults lengths cannot resolve: two
// equal-length scenes swapped, one replaced by another shot of the same
// length, and five trimmed by 3 to 10 frames at the head or the tail.
const std::vector<ShotScene> FirstVersion = {{1, 30}, {2, 30}, {3, 30}, {4, 40}, {5, 30},
                                             {6, 36}, {7, 30}, {8, 45}, {9, 30}, {11, 33}};
const std::vector<ShotScene> SecondVersion = {{1, 30}, {3, 30}, {2, 30},    {4, 34, 6}, {10, 30},
                                              {6, 28}, {7, 30}, {8, 42, 3}, {9, 26},    {11, 23, 10}};
// Shots in both versions: every one but the replaced; of the swapped two, an
// alignment in order can pair one.
constexpr int PairsToFind = 8;

// The shot of the scene of `scenes` (laid end to end) that frame range `span` ("A...B") starts in, or -1.
int ShotAt(const std::vector<ShotScene>& scenes, const std::string& span, int jitterTolerance) {
  if (span.empty()) return -1;
  const int start = std::stoi(span.substr(0, span.find("...")));
  int frame = 0;
  for (const ShotScene& scene : scenes) {
    if (start + jitterTolerance >= frame && start + jitterTolerance < frame + scene.length) return scene.shot;
    frame += scene.length;
  }
  return -1;
}

struct PairCount {
  int found = 0;  // rows pairing one shot in both versions
  int wrong = 0;  // rows pairing two different shots
};

// Counts the report's rows with two sides by the shots they start in.
PairCount CountPairs(const std::string& report, int jitterTolerance) {
  PairCount count;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string first, second;
    std::getline(fields, first, '\t');
    std::getline(fields, second, '\t');
    if (first.empty() || second.empty()) continue;
    const bool same = ShotAt(FirstVersion, first, jitterTolerance) == ShotAt(SecondVersion, second, jitterTolerance);
    ++(same ? count.found : count.wrong);
  }
  return count;
}

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("a.txt a.txt --first-clip none.mkv").err.find("reads no video files") != std::string::npos)
      GTEST_SKIP() << "this build reads no video files";
    if (!EncodeVersion("first.mkv", FirstVersion, "96x64") || !EncodeVersion("second.mkv", SecondVersion, "80x48"))
      GTEST_SKIP() << "no ffmpeg program with lavfi: " << ReadWholeFile("ffmpeg.txt");
  }

  ScratchDirectory scratch_;
};

// With exact lists and with the second list's cuts off by up to two frames,
// lengths alone pair the swapped and the replaced scenes wrongly and lose
// the trimmed ones; with the pictures every pair is found and none is wrong,
// though the second version is of another frame size.
TEST_F(Pictures, FindEveryTruePairThatLengthsMiss) {
  struct Case {
    const char* name;
    std::vector<int> jitter;
  };
  for (const Case& c : {Case{"exact lists", {}}, Case{"jittered lists", {0, 2, -1, 1, -2, 2, 0, -1, 1, -2}}}) {
    SCOPED_TRACE(c.name);
    WriteWholeFile("first.txt", SceneList(FirstVersion));
    WriteWholeFile("second.txt", SceneList(SecondVersion, c.jitter));
    const std::string clips = "first.txt second.txt --quiet --first-clip first.mkv --second-clip second.mkv";
    const int tolerance = c.jitter.empty() ? 0 : 2;

    ASSERT_EQ(RunCommand(clips).status, 0);
    const PairCount byLengths = CountPairs(ReadWholeFile("cutweave.txt"), tolerance);
    EXPECT_GE(byLengths.wrong, 3) << ReadWholeFile("cutweave.txt");
    EXPECT_LE(byLengths.found, PairsToFind - 2) << ReadWholeFile("cutweave.txt");

    const ProgramRun run = RunCommand(clips + " --pictures");
    ASSERT_EQ(run.status, 0) << run.err;
    const PairCount byPictures = CountPairs(ReadWholeFile("cutweave.txt"), tolerance);
    EXPECT_EQ(byPictures.found, PairsToFind) << ReadWholeFile("cutweave.txt");
    EXPECT_EQ(byPictures.wrong, 0) << ReadWholeFile("cutweave.txt");
  }
}

// Where scene `index` of `scenes` starts in its video.
int StartOf(const std::vector<ShotScene>& scenes, std::size_t index) {
  int start = 0;
  for (std::size_t k = 0; k < index; ++k) start += scenes[k].length;
  return start;
}

// The map's CSV rows as fields, keyed by the kind column.
std::vector<std::vector<std::string>> MatchRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    if (line.ends_with(',')) fields.emplace_back();
    if (fields.size() > 1 && fields[1] == "match") rows.push_back(fields);
  }
  return rows;
}

// Every match's refined shift is the true offset of its shot's frames, found
// however far the lists' cuts are off; with exact lists its head and tail
// trims are the frames the planted trims took, signed by the version lacking them.
TEST_F(Pictures, RefinedShiftsAndTrimsAreExact) {
  struct Case {
    const char* name;
    std::vector<int> jitter;
  };
  for (const Case& c : {Case{"exact lists", {}}, Case{"jittered lists", {0, 2, -1, 1, -2, 2, 0, -1, 1, -2}}}) {
    SCOPED_TRACE(c.name);
    WriteWholeFile("first.txt", SceneList(FirstVersion));
    WriteWholeFile("second.txt", SceneList(SecondVersion, c.jitter));
    const ProgramRun run = RunCommand(
        "first.txt second.txt --quiet --first-clip first.mkv --second-clip second.mkv --pictures --map map.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string map = ReadWholeFile("map.csv");
    ASSERT_NE(map.find(",refined_shift,refined_shift_seconds,head_trim,tail_trim\n"), std::string::npos) << map;
    const auto rows = MatchRows(map);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(PairsToFind)) << map;
    for (const auto& row : rows) {
      SCOPED_TRACE("row " + row[0]);
      ASSERT_EQ(row.size(), 22u);
      const int tolerance = c.jitter.empty() ? 0 : 2;
      const int shot = ShotAt(FirstVersion, row[2] + "...", tolerance);
      std::size_t i = 0, j = 0;
      while (FirstVersion[i].shot != shot) ++i;
      while (SecondVersion[j].shot != shot) ++j;
      const ShotScene& a = FirstVersion[i];
      const ShotScene& b = SecondVersion[j];
      const int offset = StartOf(SecondVersion, j) - b.from - (StartOf(FirstVersion, i) - a.from);
      EXPECT_EQ(row[18], std::to_string(offset));
      EXPECT_NEAR(std::stod(row[19]), offset / 25.0, 1e-6) << "at 25 frames a second";
      if (!c.jitter.empty()) continue;
      EXPECT_EQ(row[20], std::to_string(b.from - a.from)) << "head trim";
      EXPECT_EQ(row[21], std::to_string(a.from + a.length - b.from - b.length)) << "tail trim";
    }
  }
}

// Refused while the command line is read, before any file is opened.
TEST(PictureOptions, RefuseWhatCannotBeWeighed) {
  ScratchDirectory scratch;
  WriteWholeFile("first.txt", SceneList(FirstVersion));
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"--pictures --second-clip second.mkv",
       "--pictures: the pictures come from video files, and --first-clip is a test pattern"},
      {"--pictures --first-clip first.mkv", "and --second-clip is a test pattern"},
      {"--pictures --first-clip first.mkv --second-clip second.mkv --align-by time",
       "cannot be combined with --align-by time"},
      {"--pictures --first-clip first.mkv --second-clip second.mkv --align-by auto",
       "cannot be combined with --align-by auto."},
      {"--picture-weight 3", "--picture-weight: a picture weight is used only with --pictures"},
      {"--refine 2", "--refine: frame-exact shifts are searched only with --pictures"},
      {"--pictures --first-clip first.mkv --second-clip second.mkv --refine 251", "\"251\" is not a whole number from 0 to 250."},
      {"--pictures --first-clip first.mkv --second-clip second.mkv --picture-weight -1",
       "\"-1\" is not a whole number from 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunCommand(std::string("first.txt first.txt ") + c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace cutweave
