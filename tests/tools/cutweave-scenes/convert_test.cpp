// Conversion of every input format to a scene list, and the errors for inputs that cannot be converted.
#include "tools/cutweave-scenes/convert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {
namespace {

constexpr const char* kPath = "input.txt";

struct ConvertCase {
  const char* name;
  InputFormat format;
  std::string content;
  ConvertOptions options;
  std::string sceneList;                 // what the tool writes
  std::vector<std::string> warnings = {};
};

ConvertOptions Frames(std::int64_t frames) {
  ConvertOptions options;
  options.frames = frames;
  return options;
}

ConvertOptions FramesAndFps(std::int64_t frames, double fps) {
  ConvertOptions options = Frames(frames);
  options.fps = fps;
  return options;
}

ConvertOptions OneBased(std::int64_t frames) {
  ConvertOptions options = Frames(frames);
  options.oneBased = true;
  return options;
}

const std::vector<ConvertCase>& ConvertCases() {
  static const std::vector<ConvertCase> cases = {
      {"AegisubKeyframes", InputFormat::AegisubKeyframes, "# keyframe format v1\nfps 0\n0\n50\n120\n", Frames(200),
       "200\n0\n50\n120\n"},
      {"AegisubWithBomAndCrlf", InputFormat::AegisubKeyframes,
       "\xEF\xBB\xBF# keyframe format v1\r\nfps 23.976\r\n\r\n0\r\n50\r\n", Frames(100), "100\n0\n50\n"},
      {"XvidPassLog", InputFormat::XvidPassLog,
       "# XviD 2pass stat file (core version 1.2.1)\n# Please do not modify this file\n\n"
       "i 1 5120 1024 0 0 0\np 1 300 64 0 0 0\nb 1 120 32 0 0 0\np 1 310 60 0 0 0\n"
       "i 1 4990 1000 0 0 0\ns 1 280 50 0 0 0\n",
       {}, "6\n0\n4\n"},
      {"FfmpegXvidPassLog", InputFormat::XvidPassLog,
       "# ffmpeg 2-pass log file, using xvid codec\n# Do not modify. libxvidcore version: 1.3.7\n\n"
       "i 2 40960 1500 16 0 0\np 2 3000 99 0 10 0\np 2 2900 97 0 10 0\ni 2 40100 1490 16 0 0\n",
       {}, "4\n0\n3\n"},
      // Coding order differs from display order; "in:" is the display number.
      {"X264Stats", InputFormat::X264Stats,
       "#options: 320x240 fps=25/1 timebase=1/25 bitdepth=8 cabac=1 ref=3\n"
       "in:0 out:0 type:I dur:2.00 cpbdur:2.00 q:20.00 aq:18.10 tex:8000 mv:100 misc:50 imb:300 pmb:0 smb:0 d:- ref:;\n"
       "in:3 out:1 type:P dur:2.00 cpbdur:2.00 q:23.00 aq:21.00 tex:900 mv:80 misc:40 imb:2 pmb:200 smb:98 d:- ref:0 ;\n"
       "in:1 out:2 type:B dur:2.00 cpbdur:2.00 q:25.00 aq:23.00 tex:300 mv:60 misc:30 imb:0 pmb:50 smb:250 d:- ref:0 ;\n"
       "in:2 out:3 type:b dur:2.00 cpbdur:2.00 q:24.00 aq:22.00 tex:310 mv:61 misc:31 imb:0 pmb:51 smb:249 d:- ref:0 ;\n"
       "in:4 out:4 type:i dur:2.00 cpbdur:2.00 q:21.00 aq:19.00 tex:7000 mv:0 misc:40 imb:300 pmb:0 smb:0 d:- ref:;\n"
       "in:5 out:5 type:I dur:2.00 cpbdur:2.00 q:20.00 aq:18.00 tex:7900 mv:0 misc:50 imb:300 pmb:0 smb:0 d:- ref:;\n",
       {}, "6\n0\n5\n"},
      {"QpFile", InputFormat::QpFile, "0 I\n48 K -1\n100 P 20\n150 I 18\n160 i\n", Frames(200),
       "200\n0\n48\n150\n"},
      // PySceneDetect 0.6: starts from 1, ends inclusive, so the last end is the frame count.
      {"PySceneDetectCsv", InputFormat::PySceneDetectCsv,
       "Timecode List:,00:00:03.754,00:00:08.759\n"
       "Scene Number,Start Frame,Start Timecode,Start Time (seconds),End Frame,End Timecode,End Time (seconds),"
       "Length (frames),Length (timecode),Length (seconds)\n"
       "1,1,00:00:00.000,0.000,90,00:00:03.754,3.754,90,00:00:03.754,3.754\n"
       "2,91,00:00:03.754,3.754,210,00:00:08.759,8.759,120,00:00:05.005,5.005\n"
       "3,211,00:00:08.759,8.759,240,00:00:10.010,10.010,30,00:00:01.251,1.251\n",
       {}, "240\n0\n90\n210\n"},
      {"PySceneDetectCsvWithoutTimecodeListCrlf", InputFormat::PySceneDetectCsv,
       "Scene Number,Start Frame,Start Timecode,Start Time (seconds),End Frame\r\n"
       "1,1,00:00:00.000,0.000,30\r\n2,31,00:00:01.001,1.001,180\r\n",
       {}, "180\n0\n30\n"},
      // The layout before 0.5: 0-based decimal frames, no end, a timecode list after a blank line.
      {"PySceneDetectOldLayout", InputFormat::PySceneDetectCsv,
       "scene,timecode,frame,time (ms)\n0,00:00:00.0,0.000000,0\n1,00:00:06.706,201.000000,6706\n"
       "2,00:00:12.746,382.000000,12746\n\nComma-separated timecode list (e.g. for use with mkvmerge):\n"
       "00:00:06.706,00:00:12.746\n",
       Frames(720), "720\n0\n201\n382\n"},
      {"TransNetScenes", InputFormat::TransNetScenes, "0 89\n90 209\n210 239\n", {}, "240\n0\n90\n210\n"},
      {"ScdetMetadataDump", InputFormat::ScdetDump,
       "frame:0    pts:0       pts_time:0\nlavfi.scd.mafd=0.000\nlavfi.scd.score=0.000\n"
       "frame:50   pts:50      pts_time:2\nlavfi.scd.mafd=40.100\nlavfi.scd.score=38.200\nlavfi.scd.time=2\n"
       "frame:51   pts:51      pts_time:2.04\nlavfi.scd.mafd=1.000\nlavfi.scd.score=0.500\n",
       FramesAndFps(100, 25), "100\n0\n50\n"},
      // Frame numbers hold where times do not: -copyts moves the times, a variable rate stretches them.
      {"ScdetMetadataDumpByFrameNumber", InputFormat::ScdetDump,
       "frame:0    pts:0       pts_time:0\nlavfi.scd.score=0.000\n"
       "frame:60   pts:90090   pts_time:13.75375\nlavfi.scd.score=11.802\nlavfi.scd.time=13.75375\n"
       "frame:140  pts:210210  pts_time:18.75875\nlavfi.scd.score=17.131\nlavfi.scd.time=18.75875\n",
       Frames(160), "160\n0\n60\n140\n"},
      {"ScdetLogAtNtscRate", InputFormat::ScdetDump,
       "[scdet @ 0x5645d3810140] lavfi.scd.score: 11.802, lavfi.scd.time: 3.75375\n"
       "[scdet @ 0x5645d3810140] lavfi.scd.score: 17.131, lavfi.scd.time: 8.75875\n",
       FramesAndFps(240, 24000.0 / 1001.0), "240\n0\n90\n210\n"},
      {"PlainCutsUnsortedWithRepeats", InputFormat::PlainCuts, "120\n50\n\n50\n", Frames(200), "200\n0\n50\n120\n"},
      {"PlainCutsOneBased", InputFormat::PlainCuts, "1\n51\n121\n", OneBased(200), "200\n0\n50\n120\n"},
      {"PlainCutsBeyondTheEnd", InputFormat::PlainCuts, "50\n300\n200\n", Frames(200), "200\n0\n50\n",
       {CutsDroppedWarning(2, 200, 200)}},
      {"EmptyFileIsOneScene", InputFormat::PlainCuts, "", Frames(10), "10\n0\n"},
      // A count in the file may be given again, as long as it agrees.
      {"FrameCountGivenTwiceAndAgreeing", InputFormat::TransNetScenes, "0 9\n10 19\n", Frames(20), "20\n0\n10\n"},
      // Keyframes every 12 frames, the interval restarted at two cuts (30, 70): 5 of 7 gaps are 12.
      {"FixedGopWithCutsWarns", InputFormat::QpFile, "0 I\n12 I\n24 I\n30 I\n42 I\n54 I\n66 I\n70 I\n",
       Frames(80), "80\n0\n12\n24\n30\n42\n54\n66\n70\n", {KeyframeIntervalWarning(kPath, 12)}},
      // Frame 0 is added by the tool and counts as a start; three equal gaps are enough.
      {"ShortestRegularListWarns", InputFormat::PlainCuts, "250\n500\n750\n", Frames(1000),
       "1000\n0\n250\n500\n750\n", {KeyframeIntervalWarning(kPath, 250)}},
      {"RealCutsDoNotWarn", InputFormat::PlainCuts, "48\n130\n178\n301\n420\n", Frames(500),
       "500\n0\n48\n130\n178\n301\n420\n"},
      // Half the gaps equal is not more than half.
      {"HalfTheGapsEqualDoesNotWarn", InputFormat::PlainCuts, "10\n20\n25\n33\n", Frames(40),
       "40\n0\n10\n20\n25\n33\n"},
      {"TooFewGapsDoNotWarn", InputFormat::PlainCuts, "12\n24\n", Frames(40), "40\n0\n12\n24\n"},
      {"OptionTheFormatDoesNotUse", InputFormat::TransNetScenes, "0 9\n", FramesAndFps(10, 25), "10\n0\n",
       {OptionIgnoredWarning("--fps", kPath, "TransNetV2 scenes.txt")}},
  };
  return cases;
}

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, WritesTheSceneList) {
  const ConvertCase& c = GetParam();
  const ConvertResult result = Convert(TextFile(kPath, c.content), c.options);
  EXPECT_EQ(result.format, c.format);
  EXPECT_EQ(FormatSceneList(result.scenes), c.sceneList);
  EXPECT_EQ(result.warnings, c.warnings);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ConvertTest, ::testing::ValuesIn(ConvertCases()),
                         [](const auto& test) { return std::string(test.param.name); });

struct ErrorCase {
  const char* name;
  std::string content;
  ConvertOptions options;
  std::string message;
};

const std::vector<ErrorCase>& ErrorCases() {
  static const std::vector<ErrorCase> cases = {
      {"UnknownFormat", "Hello, world\n", Frames(10), UnknownFormatMessage(kPath)},
      {"MissingFrameCount", "0\n50\n", {}, MissingFrameCountMessage(kPath, "plain list of cut frames")},
      {"MissingFrameCountInAegisub", "# keyframe format v1\nfps 0\n0\n", {},
       MissingFrameCountMessage(kPath, "Aegisub keyframes v1")},
      {"ScdetDumpWithoutFps", "lavfi.scd.time=2\n", Frames(100), NeedsFpsMessage(kPath)},
      {"FrameCountConflict", "0 9\n10 19\n", Frames(30), FrameCountConflictMessage(kPath, 20, 30)},
      {"BadLineNamesItsNumber", "0\n\n12x\n", Frames(30), BadLineMessage(kPath, 3, "one frame number", "12x")},
      {"ZeroInAOneBasedList", "0\n5\n", OneBased(30),
       BadLineMessage(kPath, 1, "a frame number from 1 (--one-based)", "0")},
      {"NegativeFrame", "# keyframe format v1\nfps 0\n-5\n", Frames(30),
       BadLineMessage(kPath, 3, "a keyframe number", "-5")},
      {"TransNetEndBeforeStart", "10 5\n", {},
       BadLineMessage(kPath, 1, "an end frame at or after the start frame", "10 5")},
      {"XvidUnknownFrameType", "# XviD 2pass stat file\nq 1 2 3\n", {},
       BadLineMessage(kPath, 2, "a frame line starting with i, p, b or s", "q 1 2 3")},
      {"CsvWithoutStartColumn", "Scene Number,Start Time\n1,0.0\n", {},
       MissingColumnMessage(kPath, 1, "Start Frame")},
      {"NumberTooLargeFor64Bits", "99999999999999999999\n", Frames(10),
       BadLineMessage(kPath, 1, "one frame number", "99999999999999999999")},
      {"TransNetEndAtTheLargestNumber", "0 9223372036854775807\n", {},
       BadLineMessage(kPath, 1, "an end frame", "0 9223372036854775807")},
      {"FrameCountTooLargeFor32Bits", "0 2147483647\n", {}, FrameCountRangeMessage(2147483648)},
      {"HugeScdetTime", "lavfi.scd.time=" + std::string(30, '9') + "\n", FramesAndFps(10, 25),
       BadLineMessage(kPath, 1, "a time in seconds from 0 after lavfi.scd.time",
                      "lavfi.scd.time=" + std::string(30, '9'))},
  };
  return cases;
}

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ConvertErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ConvertErrorTest, NamesTheFileAndTheFault) {
  const ErrorCase& c = GetParam();
  try {
    Convert(TextFile(kPath, c.content), c.options);
    FAIL() << "no error for " << c.name;
  } catch (const ToolError& error) {
    EXPECT_EQ(std::string(error.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ConvertErrorTest, ::testing::ValuesIn(ErrorCases()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(UnknownFormatMessageTest, ListsEveryKnownFormat) {
  const std::string message = UnknownFormatMessage(kPath);
  EXPECT_TRUE(message.starts_with("\"" + std::string(kPath) + "\"")) << message;
  for (const InputFormatInfo& info : InputFormats()) EXPECT_NE(message.find(info.name), std::string::npos) << info.name;
}

}  // namespace
}  // namespace cutweave::scenes
