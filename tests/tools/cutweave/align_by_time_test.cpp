// The cutweave command aligning by duration, on patterns and videos at different rates, and its fit warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/pattern_clip.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_data.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::ReadWholeFile;
using testing::ScratchDirectory;
using testing::WriteWholeFile;

const fs::path kRealClips = testing::TestDataPath("testdata/real/pyscenedetect/goldeneye");

ProgramRun RunCommand(const std::string& arguments) { return testing::RunProgram("cutweave", arguments); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool Ffmpeg(const std::string& arguments) {
  return std::system(("ffmpeg -nostdin -v error -y " + arguments + " >ffmpeg.txt 2>&1").c_str()) == 0;
}

bool ReadsVideoFiles() {
  return RunCommand("film.txt film.txt --first-clip none.mp4").err.find("reads no video files") == std::string::npos;
}

// The line of a map's CSV whose row has `part` (from the row's kind on), or an empty text.
std::string MapLineWith(const std::string& map, const std::string& part) {
  std::istringstream lines(map);
  for (std::string line; std::getline(lines, line);) {
    if (Has(line, part)) return line;
  }
  return {};
}

// The eight stamps a Y4M stream of 64x36 pattern frames carries for report row `row`.
std::vector<std::string> RowStamps(const std::string& stream, int row) {
  const std::size_t frameBytes = 6 + 64 * 36 * 3 / 2;
  const std::size_t start = stream.find('\n') + 1;
  std::vector<std::string> stamps;
  for (int k = 0; k < 8; ++k) {
    const std::size_t at = start + static_cast<std::size_t>(row * 8 + k) * frameBytes + 6;
    if (at + 5 > stream.size()) return stamps;
    const auto stamp = ReadFrameStamp({reinterpret_cast<const BYTE*>(stream.data() + at), 5});
    stamps.push_back(std::to_string(stamp->clip) + ":" + std::to_string(stamp->frame));
  }
  return stamps;
}

class AlignByTime : public ::testing::Test {
 protected:
  ScratchDirectory scratch_;
};

// A pulldown pair, 23.976 against 29.97 with one scene cut: by frames two of
// three true pairs are lost; by time every pair matches, in each clip's own
// frames, however the rates reach the command.
TEST_F(AlignByTime, MatchesAPulldownPairHoweverTheRatesAreGiven) {
  WriteWholeFile("film.txt", "400 0 100 220 300\n");
  WriteWholeFile("tv.txt", "350 0 125 225\n");
  const std::string expected = "0...99\t0...124\t25\n100...219\t\t\n220...299\t125...224\t-75\n300...399\t225...349\t-50\n";
  WriteWholeFile("tv-v2.txt", [] {
    std::string text = "# timestamp format v2\n";
    for (int frame = 0; frame < 350; ++frame) text += std::to_string(frame * 1001 / 30.0) + "\n";
    return text;
  }());
  struct Case {
    std::string options;
  };
  const Case cases[] = {
      {"--first-clip pattern:64x36:yv12:24000/1001 --second-clip pattern:64x36:yv12:30000/1001"},
      {"--first-fps 24000/1001 --second-fps 30000/1001"},
      {"--first-fps 23.976 --second-timestamps tv-v2.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ProgramRun byTime = RunCommand("film.txt tv.txt --quiet --align-by time " + c.options);
    EXPECT_EQ(byTime.status, 0) << byTime.err;
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), expected);
  }
  const ProgramRun byFrames = RunCommand("film.txt tv.txt --quiet");
  EXPECT_EQ(byFrames.status, 0);
  EXPECT_NE(ReadWholeFile("cutweave.txt"), expected);

  // The sample frames are the rows' own frames.
  ASSERT_EQ(RunCommand("film.txt tv.txt --quiet --align-by time --y4m out.y4m --first-clip pattern:64x36:yv12:24000/1001 "
                "--second-clip pattern:64x36:yv12:30000/1001")
                .status,
            0);
  const std::string stream = ReadWholeFile("out.y4m");
  EXPECT_TRUE(stream.starts_with("YUV4MPEG2 W64 H36 F24000:1001 "));
  EXPECT_EQ(RowStamps(stream, 0), (std::vector<std::string>{"1:0", "1:33", "1:66", "1:99", "2:0", "2:41", "2:82",
                                                            "2:124"}));
  EXPECT_EQ(RowStamps(stream, 3), (std::vector<std::string>{"1:300", "1:333", "1:366", "1:399", "2:225", "2:266",
                                                            "2:307", "2:349"}));
}

TEST_F(AlignByTime, TheMapGivesTheRowsInOwnFramesWithCostsInFramesOfTheFirstClip) {
  WriteWholeFile("film.txt", "400 0 100 220 300\n");
  WriteWholeFile("tv.txt", "350 0 125 225\n");
  ASSERT_EQ(RunCommand("film.txt tv.txt --quiet --align-by time --first-fps 24000/1001 --second-fps 30000/1001 "
                "--map map.csv").status, 0);
  const std::string map = ReadWholeFile("map.csv");
  EXPECT_TRUE(map.starts_with("# total_cost=20 skipcost=20 mergecost=25\n# align_by=time\n")) << map;
  // Seconds follow the rates given.
  EXPECT_TRUE(Has(map, "fps=24000/1001")) << map;
  EXPECT_TRUE(Has(map, "fps=30000/1001")) << map;
  for (const char* row : {"\n0,match,0,100,99,0,125,124,0,0,0,", "\n1,first-only,100,220,219,,,,,20,,",
                          "\n2,match,220,300,299,125,225,224,-95,0,0,", "\n3,match,300,400,399,225,350,349,-75,0,0,"}) {
    EXPECT_TRUE(Has(map, row)) << row << " in " << map;
  }
}

// A film of 40 scenes against its 3:2 pulldown broadcast (every start x 5/4,
// rounded, at 30000/1001) with three scenes cut: the rows' shifts in frames
// change on nearly every row, but the map's offsets are the four true ones,
// each within half a film frame of its shift in seconds.
TEST_F(AlignByTime, TheMapSummarisesAPulldownPairByItsTrueOffsets) {
  const std::vector<int> cutScenes = {7, 19, 30};
  std::string film, tv;
  std::vector<double> trueShifts = {0};
  int filmStart = 0, cutFrames = 0;
  for (int scene = 0; scene < 40; ++scene) {
    const int length = 40 + scene * 37 % 90;
    if (std::find(cutScenes.begin(), cutScenes.end(), scene) != cutScenes.end()) {
      cutFrames += length;
      trueShifts.push_back(-cutFrames * 1001 / 24000.0);
    } else {
      tv += " " + std::to_string(((filmStart - cutFrames) * 5 + 2) / 4);
    }
    film += " " + std::to_string(filmStart);
    filmStart += length;
  }
  WriteWholeFile("film.txt", std::to_string(filmStart) + film + "\n");
  WriteWholeFile("tv.txt", std::to_string(((filmStart - cutFrames) * 5 + 2) / 4) + tv + "\n");
  const ProgramRun run = RunCommand("film.txt tv.txt --quiet --align-by time --first-fps 24000/1001 "
                                    "--second-fps 30000/1001 --map map.csv");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string map = ReadWholeFile("map.csv");
  std::istringstream lines(map);
  std::vector<double> shifts;
  int matches = 0;
  std::set<std::string> frameShifts;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("# offset ")) shifts.push_back(std::stod(line.substr(line.find("shift_seconds=") + 14)));
    if (!Has(line, ",match,")) continue;
    ++matches;
    std::istringstream fields(line);
    std::string field;
    for (int column = 0; column <= 8; ++column) std::getline(fields, field, ',');
    frameShifts.insert(field);
  }
  EXPECT_EQ(matches, 37) << map;
  EXPECT_GT(frameShifts.size(), 20u) << map;
  ASSERT_EQ(shifts.size(), trueShifts.size()) << map;
  for (std::size_t k = 0; k < shifts.size(); ++k) EXPECT_NEAR(shifts[k], trueShifts[k], 0.5 * 1001 / 24000) << k;
}

TEST_F(AlignByTime, RefusesTimesThatDoNotFit) {
  WriteWholeFile("film.txt", "400 0 100 220 300\n");
  WriteWholeFile("short.txt", "# timestamp format v2\n0\n40\n80\n");
  const ProgramRun uncovered = RunCommand("film.txt film.txt --align-by time --first-timestamps short.txt --second-fps 25");
  EXPECT_EQ(uncovered.status, 1);
  EXPECT_TRUE(Has(uncovered.err, "cover frames 0 to 2, but its scene list names frame 100")) << uncovered.err;
  const ProgramRun missing = RunCommand("film.txt film.txt --align-by time --first-fps 25 --second-timestamps none.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Has(missing.err, "Cannot open the timestamp file \"none.txt\"")) << missing.err;
  const ProgramRun withoutTime = RunCommand("film.txt film.txt --first-fps 25");
  EXPECT_EQ(withoutTime.status, 2);
  EXPECT_TRUE(Has(withoutTime.err, "only with --align-by time")) << withoutTime.err;
  for (const char* bad : {"--first-fps 0", "--second-fps 25/0", "--first-fps x", "--align-by seconds"}) {
    EXPECT_EQ(RunCommand(std::string("film.txt film.txt --align-by time ") + bad).status, 2) << bad;
  }
}

// By time, a clip without a video file, a rate or a timestamp file would be
// timed as the default pattern's 25 fps: a usage error naming the options.
// Every run says what it aligned by.
TEST_F(AlignByTime, RefusesAClipWithNothingToTimeItAndSaysWhatTimedEach) {
  struct Case {
    const char* options;
    const char* message;  // empty: the run goes ahead
  };
  const Case cases[] = {
      {"", "cutweave: --align-by: time needs each clip's frame rate, and neither clip has one: give each a video file "
           "(--first-clip, --second-clip), a frame rate (--first-fps, --second-fps) or a timestamp file "
           "(--first-timestamps, --second-timestamps).\n"},
      {"--first-fps 25", "cutweave: --align-by: time needs the second clip's frame rate, and it has none: give it a "
                         "video file (--second-clip), a frame rate (--second-fps) or a timestamp file "
                         "(--second-timestamps).\n"},
      {"--first-fps 24000/1001 --second-clip pattern:64x36:yv12:25",
       "cutweave: aligned by duration: the first clip timed by the frame rate 24000/1001 of --first-fps, the second "
       "by its frame rate 25/1.\n"},
  };
  WriteWholeFile("film.txt", "400 0 100 220 300\n");
  for (const Case& c : cases) {
    const ProgramRun run = RunCommand(std::string("film.txt film.txt --align-by time ") + c.options);
    const std::string_view message = c.message;
    if (message.starts_with("cutweave: --align-by")) {
      EXPECT_EQ(run.status, 2) << c.options;
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(Has(run.err, c.message)) << run.err;
      EXPECT_EQ(RunCommand(std::string("film.txt film.txt --quiet --align-by time ") + c.options).err, "");
    }
  }
}

// One list for a PAL speed-up pair: the same frames at 25 and 23.976 fps, so
// every scene lasts 4.3 % longer in the second clip. By time the long scenes
// pair wrongly and the short ones match with equal frame counts: the run says
// to align by frames; by frames it aligns them all and says why it stays so.
TEST_F(AlignByTime, NoticesASpedUpVersionAndSaysToAlignByFrames) {
  std::string list;
  std::int64_t start = 0;
  std::vector<std::int64_t> starts;
  for (int k = 0; k < 60; ++k) {
    starts.push_back(start);
    start += 40 + (k * 97) % 300;  // 40 to 339 frames, a spread of short and long scenes
  }
  list = std::to_string(start) + "\n";
  for (const std::int64_t s : starts) list += std::to_string(s) + "\n";
  WriteWholeFile("pal.txt", list);
  const std::string clips = " --first-clip pattern:64x36:yv12:25 --second-clip pattern:64x36:yv12:24000/1001";
  const ProgramRun byTime = RunCommand("pal.txt pal.txt --align-by time" + clips);
  ASSERT_EQ(byTime.status, 0) << byTime.err;
  EXPECT_TRUE(Has(byTime.err, "cutweave: warning: The scene lists count the same frames (" + std::to_string(start) +
                                  " and " + std::to_string(start) + ") while the clips' frame rates stand 1.043 apart: "
                                  "one version is sped up (as PAL speed-up plays 23.976 fps at 25) and keeps its "
                                  "frames, so align by frames (--align-by frames, the default).\n"))
      << byTime.err;
  const ProgramRun byFrames = RunCommand("pal.txt pal.txt" + clips);
  ASSERT_EQ(byFrames.status, 0) << byFrames.err;
  EXPECT_FALSE(Has(byFrames.err, "sped up (as PAL")) << byFrames.err;
  EXPECT_TRUE(Has(byFrames.err, "(rates a speed-up apart: a version sped up keeps its frames and aligns by frames"))
      << byFrames.err;
  // A conversion between the same rates counts 4 % fewer frames: nothing to notice.
  std::string converted = std::to_string(start * 24 / 25) + "\n";
  for (const std::int64_t s : starts) converted += std::to_string(s * 24 / 25) + "\n";
  WriteWholeFile("converted.txt", converted);
  const ProgramRun conversion = RunCommand("pal.txt converted.txt --align-by time" + clips);
  EXPECT_FALSE(Has(conversion.err, "sped up")) << conversion.err;
  // --align-by auto reads the same from the lists: frames for the speed-up,
  // time for the conversion, and says so; the map says which it was.
  const ProgramRun autoSpeedUp = RunCommand("pal.txt pal.txt --align-by auto --map auto.json" + clips);
  ASSERT_EQ(autoSpeedUp.status, 0) << autoSpeedUp.err;
  EXPECT_EQ(autoSpeedUp.err.rfind("cutweave: --align-by auto chose frames: the lists count the same frames (", 0), 0u)
      << autoSpeedUp.err;
  EXPECT_EQ(ReadWholeFile("auto.json").find("\"align_by\""), std::string::npos);
  std::string pulldown = std::to_string(start * 5 / 4) + "\n";
  for (const std::int64_t s : starts) pulldown += std::to_string(s * 5 / 4) + "\n";
  WriteWholeFile("pulldown.txt", pulldown);
  const ProgramRun autoConversion =
      RunCommand("pal.txt pulldown.txt --align-by auto --map auto.json --first-clip pattern:64x36:yv12:24000/1001 "
                 "--second-clip pattern:64x36:yv12:30000/1001");
  ASSERT_EQ(autoConversion.status, 0) << autoConversion.err;
  EXPECT_EQ(autoConversion.err.rfind("cutweave: --align-by auto chose time: the lists last as long at the clips' rates", 0), 0u)
      << autoConversion.err;
  EXPECT_NE(ReadWholeFile("auto.json").find("\"align_by\": \"time\""), std::string::npos);
  // One rate: durations equal frame counts, nothing to notice.
  const ProgramRun sameRate = RunCommand("pal.txt pal.txt --align-by time --first-fps 25 --second-fps 25");
  EXPECT_FALSE(Has(sameRate.err, "sped up")) << sameRate.err;
}

TEST_F(AlignByTime, WarnsOfListsThatDoNotFitEachOther) {
  struct Case {
    std::string first, second, options;
    std::string warning;  // empty: no warning at all
  };
  const Case cases[] = {
      {"34502 0 1000", "43128 0 1250", "", "close to frame rates of 24000/1001 and 30000/1001 fps; if the versions "
                                           "run at different rates, align them by duration with --align-by time"},
      {"25000 0 1000", "24000 0 960", "", "with --align-by time"},
      {"34502 0 1000", "43128 0 1250", "--align-by time --second-fps 30000/1001 --first-fps 24000/1001", ""},
      {"10 0", "17 0", "", "Only 0 of 2 aligned rows match scenes of both lists: the scene lists may be swapped"},
      // One list cut at every frame of a passage, as a detector fooled by combing makes it.
      {"300 0 100 200", "300 0 100 101 102 103 104 105 106 107 108 109 110 200", "",
       "aligned rows match scenes of both lists: the scene list \"b.txt\" looks over-split, with 10 of its 13 "
       "scenes shorter than 3 frames (pulldown or motion taken for cuts?)"},
      {"300 0 100 250", "300 0 100 250", "", ""},
      {"1000 0 100 250 600", "1010 0 100 260 610", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " / " + c.second + " " + c.options);
    WriteWholeFile("a.txt", c.first);
    WriteWholeFile("b.txt", c.second);
    const ProgramRun outcome = RunCommand("a.txt b.txt " + c.options);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    if (c.warning.empty()) {
      EXPECT_FALSE(Has(outcome.err, "warning")) << outcome.err;
    } else {
      EXPECT_TRUE(Has(outcome.err, "cutweave: warning: ")) << outcome.err;
      EXPECT_TRUE(Has(outcome.err, c.warning)) << outcome.err;
    }
  }
}

// The files' rates, 25 and 24 fps, are a speed-up apart; totals in the
// ratio of 25 to 30000/1001 must not bring a guess of those rates with them.
TEST_F(AlignByTime, GuessesNoRatesFromTheTotalsWhenTheFilesStateTheirs) {
  if (!ReadsVideoFiles()) GTEST_SKIP() << "this build reads no video files";
  for (const char* rate : {"25", "24"}) {
    if (!Ffmpeg(std::string("-f lavfi -i testsrc2=size=32x32:rate=") + rate + " -frames:v 4 -pix_fmt yuv420p " +
                "-c:v ffv1 r" + rate + ".mkv"))
      GTEST_SKIP() << "no ffmpeg program: " << ReadWholeFile("ffmpeg.txt");
  }
  WriteWholeFile("tv.txt", "410 0 200\n");
  WriteWholeFile("disc.txt", "490 0 240\n");
  const ProgramRun files = RunCommand("tv.txt disc.txt --first-clip r25.mkv --second-clip r24.mkv");
  EXPECT_EQ(files.status, 0) << files.err;
  EXPECT_TRUE(Has(files.err, "rates a speed-up apart")) << files.err;
  EXPECT_FALSE(Has(files.err, "close to frame rates")) << files.err;
  // With a rate unknown the totals are all there is to go by.
  const ProgramRun oneUnknown = RunCommand("tv.txt disc.txt --first-clip r25.mkv");
  EXPECT_TRUE(Has(oneUnknown.err, "close to frame rates of 25 and 30000/1001 fps")) << oneUnknown.err;
}

// Videos made from one 23.976 fps encode the way versions come about: 3:2
// pulldown (telecine), 25 fps by repeated frames, every third frame dropped.
TEST_F(AlignByTime, MatchesVideosMadeAtOtherRatesWithTheirOwnFrames) {
  if (!ReadsVideoFiles()) GTEST_SKIP() << "this build reads no video files";
  if (!Ffmpeg("-f lavfi -i testsrc2=size=160x96:rate=24000/1001 -frames:v 240 -pix_fmt yuv420p -c:v libx264 "
              "-g 24 film.mp4"))
    GTEST_SKIP() << "no ffmpeg program: " << ReadWholeFile("ffmpeg.txt");
  WriteWholeFile("film.txt", "240 0 90 210\n");
  struct Case {
    std::string name, filter, list;
  };
  const Case cases[] = {
      {"telecine", "-vf telecine -r 30000/1001 -frames:v 300", "300 0 113 263\n"},
      {"repeated", "-vf fps=25 -frames:v 250", "250 0 94 219\n"},
      {"dropped", "-vf select='not(eq(mod(n\\,3)\\,2))' -fps_mode vfr", "160 0 60 140\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Ffmpeg("-i film.mp4 " + c.filter + " -c:v libx264 -g 24 " + c.name + ".mp4"))
        << ReadWholeFile("ffmpeg.txt");
    WriteWholeFile(c.name + ".txt", c.list);
    const ProgramRun outcome =
        RunCommand("film.txt " + c.name + ".txt --align-by time --first-clip film.mp4 --second-clip " + c.name + ".mp4");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_FALSE(Has(outcome.err, "scene list")) << outcome.err;
    std::istringstream list(c.list);
    int total = 0, a = 0, b = 0, d = 0;
    list >> total >> a >> b >> d;
    EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...89\t0..." + std::to_string(b - 1) + "\t" + std::to_string(b - 90) +
                                                 "\n90...209\t" + std::to_string(b) + "..." + std::to_string(d - 1) +
                                                 "\t" + std::to_string(d - 210) + "\n210...239\t" + std::to_string(d) +
                                                 "..." + std::to_string(total - 1) + "\t" +
                                                 std::to_string(total - 240) + "\n");
  }
  // A list that does not fit its video says so.
  WriteWholeFile("long.txt", "645 0 90 210\n");
  const ProgramRun misfit = RunCommand("long.txt film.txt --first-clip film.mp4");
  EXPECT_TRUE(Has(misfit.err, "warning: The first scene list \"long.txt\" ends at frame 645, but \"film.mp4\" has "
                              "240 frames, so it may be another clip's list."))
      << misfit.err;
}

// A 23.976 fps encode with every third frame dropped: its stored frames 60
// and 140 are frames 90 and 210 of the film (3.75375 s and 8.75875 s), its
// last frame 238 (9.926583 s) lasts as long as the one before, to 9.968292 s.
// Its mean rate (about 16 fps) would put frame 60 at 3.74 s and frame 140 at
// 8.72 s. By frames or by time, the map's seconds are its timestamps', and
// the warning of its variable rate says what it means for each.
TEST_F(AlignByTime, GivesSecondsOfAVariableRateFileFromItsTimestamps) {
  if (!ReadsVideoFiles()) GTEST_SKIP() << "this build reads no video files";
  if (!Ffmpeg("-f lavfi -i testsrc2=size=160x96:rate=24000/1001 -frames:v 240 -pix_fmt yuv420p -c:v libx264 "
              "-g 24 film.mp4"))
    GTEST_SKIP() << "no ffmpeg program: " << ReadWholeFile("ffmpeg.txt");
  ASSERT_TRUE(Ffmpeg("-i film.mp4 -vf select='not(eq(mod(n\\,3)\\,2))' -fps_mode vfr -c:v libx264 -g 24 dropped.mp4"))
      << ReadWholeFile("ffmpeg.txt");
  WriteWholeFile("film.txt", "240 0 90 210\n");
  WriteWholeFile("dropped.txt", "160 0 60 140\n");
  WriteWholeFile("rate.txt", "# timestamp format v1\nAssume 16\n");
  const std::string ownTimes = "the file's timestamps";
  struct Case {
    std::string options;
    std::string warning;     // after "variable frame rate; "
    std::string secondClip;  // the map's line for the second clip, after its seconds
    std::string middleScene;  // the second clip's middle scene in seconds, from its start to the shift
  };
  const Case cases[] = {
      {"", "frame numbers count the stored frames in order, not time, and scenes weigh by their frame counts; "
           "--align-by time weighs them by their durations from " + ownTimes + ".",
       "seconds=9.968292 seconds_from=timestamps\n", "3.753750,8.758750,,"},
      {"--align-by time", "frame numbers count the stored frames in order, and scenes weigh by their durations from " +
                              ownTimes + ".",
       "seconds=9.968292 seconds_from=timestamps\n", "3.753750,8.758750,0.000000,"},
      {"--align-by time --second-timestamps rate.txt",
       "frame numbers count the stored frames in order, and scenes weigh by their durations from the timestamp "
       "file \"rate.txt\" given by --second-timestamps.",
       "seconds=10.000000 seconds_from=timestamps timestamp_file=rate.txt\n", "3.750000,8.750000,"},
      {"--align-by time --second-fps 16",
       "frame numbers count the stored frames in order, but scenes weigh by their durations at the constant rate "
       "16/1 given by --second-fps, not by " + ownTimes + ".",
       "fps=16/1 frames=160 seconds=10.000000\n", "3.750000,8.750000,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ProgramRun outcome = RunCommand("film.txt dropped.txt --first-clip film.mp4 --second-clip dropped.mp4 --map "
                                       "map.csv " + c.options);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(Has(outcome.err, "\"dropped.mp4\": variable frame rate; " + c.warning + "\n")) << outcome.err;
    EXPECT_FALSE(Has(outcome.err, "\"film.mp4\": variable")) << outcome.err;
    const std::string map = ReadWholeFile("map.csv");
    // The constant-rate file keeps the seconds of its rate, and says nothing more.
    EXPECT_TRUE(Has(map, "# first name=film.mp4 scene_list=film.txt fps=24000/1001 frames=240 seconds=10.010000\n"))
        << map;
    EXPECT_TRUE(Has(map, "# second name=dropped.mp4 scene_list=dropped.txt ")) << map;
    EXPECT_TRUE(Has(map, c.secondClip)) << map;
    EXPECT_TRUE(Has(MapLineWith(map, ",60,140,139,"), c.middleScene)) << map;
  }
}

// The real encodes of one film, constant rate and with every third frame
// dropped: by frames nothing matches, by time all three scenes do.
TEST_F(AlignByTime, MatchesTheRealConstantAndVariableRateEncodes) {
  const fs::path cfr = kRealClips / "goldeneye-10s-cfr-rot90.mp4";
  const fs::path vfr = kRealClips / "goldeneye-10s-vfr-drop3.mp4";
  if (!fs::exists(cfr) || !fs::exists(vfr)) GTEST_SKIP() << testing::MissingTestData(fs::exists(cfr) ? vfr : cfr);
  if (RunCommand("a b --first-clip none.mp4").err.find("reads no video files") != std::string::npos)
    GTEST_SKIP() << "this build reads no video files";
  WriteWholeFile("cfr.txt", "240 0 90 210\n");
  WriteWholeFile("vfr.txt", "160 0 60 140\n");
  const std::string clips = " --first-clip " + cfr.string() + " --second-clip " + vfr.string();
  const ProgramRun byFrames = RunCommand("cfr.txt vfr.txt" + clips);
  EXPECT_EQ(byFrames.status, 0) << byFrames.err;
  EXPECT_TRUE(Has(byFrames.err, "Only 0 of 6 aligned rows match")) << byFrames.err;

  const ProgramRun byTime = RunCommand("cfr.txt vfr.txt --align-by time" + clips);
  EXPECT_EQ(byTime.status, 0) << byTime.err;
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...89\t0...59\t-30\n90...209\t60...139\t-70\n210...239\t140...159\t-80\n");
  EXPECT_FALSE(Has(byTime.err, "Only")) << byTime.err;
  const ProgramRun swapped = RunCommand("vfr.txt cfr.txt --align-by time --first-clip " + vfr.string() + " --second-clip " +
                              cfr.string());
  EXPECT_EQ(swapped.status, 0) << swapped.err;
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...59\t0...89\t30\n60...139\t90...209\t70\n140...159\t210...239\t80\n");
}

}  // namespace
}  // namespace cutweave
