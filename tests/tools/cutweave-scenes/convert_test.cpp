// Conversion of every input format to a scene list, and the errors for inputs that cannot be converted.
#include "tools/cutweave-scenes/convert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/cutweave-scenes/formats/ffprobe_frames.h"
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {
namespace {

// Stands in for a file name: the content is handed over together with it, and the expected
// messages quote it. Both sides have to use this constant, or the comparisons of messages and
// warnings fail.
constexpr const char* kPath = "input.txt";

// One conversion that must succeed. Convert gets the content and the options, and the format it
// found, the list it made and its warnings are each compared with the row, so a new case needs a
// new row and no new code.
struct ConvertCase {
  // Becomes the last part of the test's name, so it has to be unique within the table and made of
  // letters, digits and underscores only, as GoogleTest requires.
  const char* name;
  // Never passed to Convert, which has to recognise the format from the content alone. A row can
  // therefore fail here although its scene list is right.
  InputFormat format;
  std::string content;
  // Empty where the content tells the frame count itself, by an inclusive last end or by one line
  // or section for each frame. Formats that list only cuts or keyframes need the count from here.
  ConvertOptions options;
  // The first line is the frame count, and the 0-based start of each scene follows, with 0 always
  // among them. "200\n0\n50\n120\n" stands for 200 frames in the scenes 0-49, 50-119 and 120-199.
  std::string sceneList;                 // what the tool writes
  // Compared as a whole, so a row that leaves this out also checks that no warning is given.
  std::vector<std::string> warnings = {};
};

// Leaves the frame rate and the numbering at their defaults, so a row built with it also shows
// that its format needs neither of them.
ConvertOptions Frames(std::int64_t frames) {
  ConvertOptions options;
  options.frames = frames;
  return options;
}

// For scdet output that has times but no frame numbers: the start is the time multiplied by the
// rate. At 25 fps 2 s is frame 50, and at 24000/1001 fps 3.75375 s is frame 90 and 8.75875 s is
// frame 210.
ConvertOptions FramesAndFps(std::int64_t frames, double fps) {
  ConvertOptions options = Frames(frames);
  options.fps = fps;
  return options;
}

// For lists that count frames from 1. Each number is lowered by one, so 1, 51 and 121 become 0, 50
// and 120, and a 0 in such a list is an error.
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
      // A detector's burst of cuts two frames apart (a strobe) is no keyframe interval.
      {"ScdetBurstWarnsOfTheBurst", InputFormat::ScdetDump,
       "[scdet @ 0x1] lavfi.scd.score: 12.0, lavfi.scd.time: 4.0\n[scdet @ 0x1] lavfi.scd.score: 12.0, "
       "lavfi.scd.time: 4.08\n[scdet @ 0x1] lavfi.scd.score: 12.0, lavfi.scd.time: 4.16\n[scdet @ 0x1] "
       "lavfi.scd.score: 12.0, lavfi.scd.time: 4.24\n",
       FramesAndFps(300, 25.0), "300\n0\n100\n102\n104\n106\n", {DetectedIntervalWarning(kPath, 2)}},
      {"RealCutsDoNotWarn", InputFormat::PlainCuts, "48\n130\n178\n301\n420\n", Frames(500),
       "500\n0\n48\n130\n178\n301\n420\n"},
      // Half the gaps equal is not more than half.
      {"HalfTheGapsEqualDoesNotWarn", InputFormat::PlainCuts, "10\n20\n25\n33\n", Frames(40),
       "40\n0\n10\n20\n25\n33\n"},
      {"TooFewGapsDoNotWarn", InputFormat::PlainCuts, "12\n24\n", Frames(40), "40\n0\n12\n24\n"},
      {"OptionTheFormatDoesNotUse", InputFormat::TransNetScenes, "0 9\n", FramesAndFps(10, 25), "10\n0\n",
       {OptionIgnoredWarning("--fps", kPath, "TransNetV2 scenes.txt")}},
      // ffprobe's frames, each sample the same four video frames among two audio frames: an IDR frame
      // with side data, a B frame, another IDR frame, and an I frame that starts no GOP (key_frame=0).
      {"FfprobeDefaultOutput", InputFormat::FfprobeSections,
       "[FRAME]\nmedia_type=video\nstream_index=0\nkey_frame=1\npts=0\npict_type=I\n[SIDE_DATA]\n"
       "side_data_type=H.26[45] User Data Unregistered SEI message\n[/SIDE_DATA]\n[/FRAME]\n"
       "[FRAME]\nmedia_type=audio\nstream_index=1\nkey_frame=1\npts=0\nsample_fmt=fltp\n[/FRAME]\n"
       "[FRAME]\nmedia_type=video\nstream_index=0\nkey_frame=0\npts=512\npict_type=B\n[/FRAME]\n"
       "[FRAME]\nmedia_type=video\nstream_index=0\nkey_frame=1\npts=1024\npict_type=I\nTAG:timecode=00:00:01:00\n"
       "[/FRAME]\n[FRAME]\nmedia_type=audio\nstream_index=1\nkey_frame=1\npts=1024\n[/FRAME]\n"
       "[FRAME]\nmedia_type=video\nstream_index=0\nkey_frame=0\npts=1536\npict_type=I\n[/FRAME]\n",
       {}, "4\n0\n2\n"},
      // Without media_type, audio frames are those without pict_type.
      {"FfprobeDefaultOutputOfTwoEntries", InputFormat::FfprobeSections,
       "[FRAME]\nkey_frame=1\npict_type=I\n[SIDE_DATA]\n[/SIDE_DATA]\n[/FRAME]\n[FRAME]\nkey_frame=1\n[/FRAME]\n"
       "[FRAME]\nkey_frame=0\npict_type=B\n[/FRAME]\n[FRAME]\nkey_frame=1\npict_type=I\n[/FRAME]\n"
       "[FRAME]\nkey_frame=1\n[/FRAME]\n[FRAME]\nkey_frame=0\npict_type=I\n[/FRAME]\n",
       {}, "4\n0\n2\n"},
      {"FfprobeDefaultOutputWithoutKeys", InputFormat::FfprobeSections,
       "[FRAME]\n1\nI\n[SIDE_DATA]\n[/SIDE_DATA]\n[/FRAME]\n[FRAME]\n1\n[/FRAME]\n[FRAME]\n0\nB\n[/FRAME]\n"
       "[FRAME]\n1\nI\n[/FRAME]\n[FRAME]\n1\n[/FRAME]\n[FRAME]\n0\nI\n[/FRAME]\n",
       {}, "4\n0\n2\n"},
      // A side data section follows on the frame's line, then a blank line; "\|" is a separator within a value.
      {"FfprobeCompactOutput", InputFormat::FfprobeCompact,
       "frame|media_type=video|stream_index=0|key_frame=1|pts=0|pict_type=I|side_data|"
       "side_data_type=H.26[45] User Data Unregistered SEI message\n\n"
       "frame|media_type=audio|stream_index=1|key_frame=1|pts=0|sample_fmt=fltp\n"
       "frame|media_type=video|stream_index=0|key_frame=0|pts=512|pict_type=B\n"
       "frame|media_type=video|stream_index=0|key_frame=1|pts=1024|pict_type=I|tag:comment=a\\|key_frame=0\n"
       "frame|media_type=audio|stream_index=1|key_frame=1|pts=1024\n"
       "frame|media_type=video|stream_index=0|key_frame=0|pts=1536|pict_type=I\n",
       {}, "4\n0\n2\n"},
      {"FfprobeCompactOutputWithoutKeys", InputFormat::FfprobeCompact,
       "frame|1|I|side_data|\n\nframe|1\nframe|0|B\nframe|1|I\nframe|1\nframe|0|I\n", {}, "4\n0\n2\n"},
      {"FfprobeCsv", InputFormat::FfprobeCompact,
       "frame,1,I,side_data,\n\nframe,1\nframe,0,B\nframe,1,I\nframe,1\nframe,0,I\n", {}, "4\n0\n2\n"},
      {"FfprobeCsvWithMediaTypeAndCrlf", InputFormat::FfprobeCompact,
       "frame,video,1,I,side_data,\r\n\r\nframe,audio,1\r\nframe,video,0,B\r\nframe,video,1,I\r\n"
       "frame,audio,1\r\nframe,video,0,I\r\n",
       {}, "4\n0\n2\n"},
      // A bare key_frame that never changes is still read where the pictures are all I frames.
      {"FfprobeCsvOfIntraFramesOnly", InputFormat::FfprobeCompact, "frame,1,I\nframe,1,I\nframe,1,I\n", {},
       "3\n0\n1\n2\n"},
      {"FfprobeCsvWithKeys", InputFormat::FfprobeCompact,
       "frame,key_frame=1,pict_type=I,side_data,\n\nframe,key_frame=1\nframe,key_frame=0,pict_type=B\n"
       "frame,key_frame=1,pict_type=I\nframe,key_frame=1\nframe,key_frame=0,pict_type=I\n",
       {}, "4\n0\n2\n"},
      {"FfprobeJson", InputFormat::FfprobeJson,
       "{\n    \"frames\": [\n"
       "        {\"media_type\": \"video\", \"stream_index\": 0, \"key_frame\": 1, \"pts\": 0, \"pict_type\": \"I\",\n"
       "         \"side_data_list\": [{\"side_data_type\": \"H.26[45] User Data Unregistered SEI message\"}]},\n"
       "        {\"media_type\": \"audio\", \"stream_index\": 1, \"key_frame\": 1, \"pts\": 0},\n"
       "        {\"media_type\": \"video\", \"stream_index\": 0, \"key_frame\": 0, \"pict_type\": \"B\"},\n"
       "        {\"media_type\": \"video\", \"stream_index\": 0, \"key_frame\": 1, \"pict_type\": \"I\",\n"
       "         \"tags\": {\"key_frame\": \"0\"}},\n"
       "        {\"media_type\": \"audio\", \"stream_index\": 1, \"key_frame\": 1, \"pts\": 1024},\n"
       "        {\"media_type\": \"video\", \"stream_index\": 0, \"key_frame\": 0, \"pict_type\": \"I\"}\n"
       "    ]\n}\n",
       {}, "4\n0\n2\n"},
      // -show_packets with -show_frames: one array of both, each object naming its type.
      {"FfprobeJsonOfPacketsAndFrames", InputFormat::FfprobeJson,
       "{\"packets_and_frames\": [{\"type\": \"packet\", \"flags\": \"K_\"}, "
       "{\"type\": \"frame\", \"key_frame\": 1, \"pict_type\": \"I\"}, {\"type\": \"frame\", \"key_frame\": 1},"
       "{\"type\": \"packet\", \"flags\": \"__\"}, {\"type\": \"frame\", \"key_frame\": 0, \"pict_type\": \"B\"},"
       "{\"type\": \"frame\", \"key_frame\": 1, \"pict_type\": \"I\"}, {\"type\": \"frame\", \"key_frame\": 0, "
       "\"pict_type\": \"I\"}], \"streams\": [{\"index\": 0, \"key_frame\": 1}]}",
       {}, "4\n0\n2\n"},
      // Without key_frame, each I frame starts a scene.
      {"FfprobePictureTypesOnly", InputFormat::FfprobeCompact,
       "frame|pict_type=I\nframe|\nframe|pict_type=B\nframe|pict_type=I\nframe\nframe|pict_type=I\n", {},
       "4\n0\n2\n3\n"},
      // A cover picture is a video stream of one frame; the stream with the most frames is read.
      {"FfprobeTwoVideoStreams", InputFormat::FfprobeCompact,
       "stream|index=0|codec_type=video\nframe|media_type=video|stream_index=2|key_frame=1|pict_type=I\n"
       "frame|media_type=video|stream_index=0|key_frame=1|pict_type=I\n"
       "frame|media_type=video|stream_index=0|key_frame=0|pict_type=P\n"
       "frame|media_type=video|stream_index=0|key_frame=1|pict_type=I\n",
       {}, "3\n0\n2\n", {OtherVideoStreamsWarning(kPath, 2, 0)}},
      {"FfprobeFixedKeyframeIntervalWarns", InputFormat::FfprobeCompact,
       "frame,1,I\nframe,0,P\nframe,0,P\nframe,1,I\nframe,0,P\nframe,0,P\n"
       "frame,1,I\nframe,0,P\nframe,0,P\nframe,1,I\nframe,0,P\nframe,0,P\n",
       {}, "12\n0\n3\n6\n9\n", {FfprobeKeyframeIntervalWarning(kPath, 3)}},
      // ffprobe's frames with scdet's tags are an scdet dump: the cuts are scdet's, not the keyframes.
      {"FfprobeFramesWithScdetTagsAreAnScdetDump", InputFormat::ScdetDump,
       "[FRAME]\nmedia_type=video\nkey_frame=1\npict_type=I\nTAG:lavfi.scd.score=0.000\n[/FRAME]\n"
       "[FRAME]\nmedia_type=video\nkey_frame=0\npict_type=P\nTAG:lavfi.scd.score=38.200\nTAG:lavfi.scd.time=2\n"
       "[/FRAME]\n",
       FramesAndFps(100, 25), "100\n0\n50\n"},
  };
  return cases;
}

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of
// ConvertCase. Without it a failure would show the row as raw bytes instead of its name.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own; it only ties the tests below to rows of type ConvertCase.
class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, WritesTheSceneList) {
  const ConvertCase& c = GetParam();
  // The content does not pass through a file, so byte order marks and CRLF line ends reach Convert
  // exactly as the row spells them. An exception thrown here fails this row and leaves the others
  // running.
  const ConvertResult result = Convert(TextFile(kPath, c.content), c.options);
  // The three checks are EXPECT and not ASSERT, so that a wrongly recognised format still shows
  // the list and the warnings it led to.
  EXPECT_EQ(result.format, c.format);
  // Comparing the written text and not the numbers also covers the sorting, the removal of
  // repeats, the added start at 0 and the final line end. The cuts 120, 50, 50 must come out as 0,
  // 50, 120.
  EXPECT_EQ(FormatSceneList(result.scenes), c.sceneList);
  // The order and the number of warnings count too, not just their presence.
  EXPECT_EQ(result.warnings, c.warnings);
}

// Names each test after its row, as in EveryFormat/ConvertTest.WritesTheSceneList/QpFile, so one
// row can be run alone with a filter. Without this function the rows would have numbers that
// change whenever one is inserted.
INSTANTIATE_TEST_SUITE_P(EveryFormat, ConvertTest, ::testing::ValuesIn(ConvertCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// One input that must be refused. No format is expected here, as some of these inputs fail before
// one is recognised, and the message is all that is compared.
struct ErrorCase {
  const char* name;
  std::string content;
  ConvertOptions options;
  // The complete text of the error. It is put together by the functions that the tool's messages
  // come from, so rewording a message needs no change here, but a wrong line number, count or
  // quoted line does show.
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
      {"FfprobeOutputCutShort", "[FRAME]\nkey_frame=1\npict_type=I\n[/FRAME]\n[FRAME]\nkey_frame=0\n", {},
       CutShortMessage(kPath, 5, "FRAME")},
      // The last frame's line cut short would be read as less than it was, or not at all.
      {"FfprobeCsvCutShort", "frame,video,1,I\nframe,video,0,P\nframe,vid", {},
       BadLineMessage(kPath, 3, "a line ended as ffprobe ends every line, not output cut short", "frame,vid")},
      {"FfprobeSectionClosedByAnother", "[FRAME]\nkey_frame=1\n[SIDE_DATA]\n[/FRAME]\n", {},
       BadLineMessage(kPath, 4, "[/SIDE_DATA], the end of the section of line 3", "[/FRAME]")},
      {"FfprobeOutputWithoutWrappers", "key_frame=1\npict_type=I\nkey_frame=0\npict_type=P\n", {},
       BadLineMessage(kPath, 1, "a line inside a [FRAME] section (make the output without -of default=nw=1)",
                      "key_frame=1")},
      {"FfprobeFrameOfKeysAndValues", "[FRAME]\nkey_frame=1\nI\n[/FRAME]\n", {},
       BadLineMessage(kPath, 3, "the frame's lines all as key=value or all without keys", "I")},
      {"FfprobeBadKeyFrame", "frame|key_frame=1|pict_type=I\nframe|key_frame=yes|pict_type=P\n", {},
       BadLineMessage(kPath, 2, "key_frame=0 or key_frame=1", "frame|key_frame=yes|pict_type=P")},
      {"FfprobeBadPictureType", "frame,key_frame=1,pict_type=X\n", {},
       BadLineMessage(kPath, 1, "a picture type (I, P, B, S, i, p, b or ?) after pict_type=",
                      "frame,key_frame=1,pict_type=X")},
      // Values alone of every entry: stream_index and pts would be taken for key_frame.
      {"FfprobeCsvOfEveryEntry", "frame,video,0,1,0,0.000000,0,0.000000,0,0.000000\n", {},
       BadLineMessage(kPath, 1, kFfprobeValuesExpected, "frame,video,0,1,0,0.000000,0,0.000000,0,0.000000")},
      {"FfprobeCsvWithStreamIndex", "frame,video,0,1,I\n", {},
       BadLineMessage(kPath, 1, kFfprobeValuesExpected, "frame,video,0,1,I")},
      {"FfprobeLineOfNoSection", "frame|key_frame=1|pict_type=I\nkey_frame=0|pict_type=P\n", {},
       BadLineMessage(kPath, 2, "a line of ffprobe's compact or CSV output, opened by its section's name (frame|...)",
                      "key_frame=0|pict_type=P")},
      // media_type,stream_index,pict_type without keys looks like media_type,key_frame,pict_type.
      {"FfprobeCsvWithStreamIndexZeroForKeyFrame", "frame,video,0,I\nframe,video,0,P\nframe,video,0,I\n", {},
       AmbiguousFfprobeKeyFramesMessage(kPath)},
      {"FfprobeCsvWithStreamIndexOneForKeyFrame", "frame,audio,0\nframe,video,1,I\nframe,video,1,B\n", {},
       AmbiguousFfprobeKeyFramesMessage(kPath)},
      {"FfprobeKeyFramesOnly", "frame|key_frame=1\nframe|key_frame=0\n", {}, UntypedFfprobeFramesMessage(kPath)},
      {"FfprobeAudioOnly", "frame|media_type=audio|key_frame=1\n", {}, NoFfprobeVideoFramesMessage(kPath)},
      {"FfprobeVideoFrameWithoutKeyOrType", "frame|media_type=video|pts=0\n", {},
       BadLineMessage(kPath, 1, "a video frame with key_frame or pict_type (-show_entries frame=key_frame,pict_type)",
                      "frame|media_type=video|pts=0")},
      {"FfprobeFrameCountConflict", "frame,1,I\nframe,0,P\n", Frames(3), FrameCountConflictMessage(kPath, 2, 3)},
      {"FfprobeJsonCutShort", "{\n  \"frames\": [\n    {\"key_frame\": 1, \"pict_type\": \"I\"},\n    {\"key_", {},
       DamagedJsonMessage(kPath, 4, "    {\"key_")},
      {"FfprobeJsonDamaged", "{\n  \"frames\": [\n    {\"key_frame\": 1, \"pict_type\": \"I\"}\n    {\"key_frame\": 0}\n",
       {}, DamagedJsonMessage(kPath, 4, "    {\"key_frame\": 0}")},
      {"FfprobeJsonBadPictureType", "{\"frames\": [\n{\"key_frame\": 1, \"pict_type\": \"I\"},\n{\"pict_type\": 7}]}",
       {}, BadLineMessage(kPath, 3, "a picture type (I, P, B, S, i, p, b or ?) after pict_type=", "{\"pict_type\": 7}]}")},
      {"FfprobeJsonWithoutFrames", "{\"streams\": [{\"index\": 0, \"codec_type\": \"video\"}]}", {},
       NoFfprobeVideoFramesMessage(kPath)},
  };
  return cases;
}

// ErrorCase is a type of its own, so the overload for ConvertCase does not serve it.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// A second fixture is needed because TestWithParam fixes the type of the rows.
class ConvertErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Checks both that Convert throws and what it says. EXPECT_THROW alone would test the type of the
// exception but not its message.
TEST_P(ConvertErrorTest, NamesTheFileAndTheFault) {
  const ErrorCase& c = GetParam();
  try {
    Convert(TextFile(kPath, c.content), c.options);
    // Reached only if Convert returns. Without this line an input that is wrongly accepted would
    // pass the test, because no other check would run.
    FAIL() << "no error for " << c.name;
  } catch (const ToolError& error) {
    // Only a ToolError is caught. An exception of another type, such as one from a number
    // conversion in the standard library, leaves the test and fails it, so it cannot pass for a
    // proper message.
    EXPECT_EQ(std::string(error.what()), c.message);
  }
}

// The names of these rows need to be unique only among themselves, as the prefix and the fixture
// already keep them apart from the conversions.
INSTANTIATE_TEST_SUITE_P(Inputs, ConvertErrorTest, ::testing::ValuesIn(ErrorCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The table above compares this message with the result of the same function, which would hold for
// any wording. This test looks at the text itself: it has to open with the quoted file name and
// mention each format.
TEST(UnknownFormatMessageTest, ListsEveryKnownFormat) {
  const std::string message = UnknownFormatMessage(kPath);
  EXPECT_TRUE(message.starts_with("\"" + std::string(kPath) + "\"")) << message;
  // The formats come from InputFormats(), so a new one is checked without a change here, and the
  // name printed on failure tells which one is absent.
  for (const InputFormatInfo& info : InputFormats()) EXPECT_NE(message.find(info.name), std::string::npos) << info.name;
}

}  // namespace
}  // namespace cutweave::scenes
