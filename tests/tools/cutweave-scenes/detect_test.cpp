// Scene detection on generated videos with known cuts and on real clips with published cuts.
#include "tools/cutweave-scenes/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/test_data.h"
#include "tests/support/test_video.h"
#include "tests/tools/cutweave-scenes/scene_painter.h"
#include "tests/tools/cutweave-scenes/run_tool.h"
#include "tests/tools/video/clip_checks.h"
#include "tools/cutweave-scenes/convert.h"
#include "tools/cutweave-scenes/tool_error.h"
#include "tools/video/video_file_clip.h"

namespace cutweave::scenes {
namespace {

using cutweave::testing::EncodeTestVideo;
using cutweave::testing::FramePainter;
using cutweave::testing::ScratchDirectory;
using cutweave::testing::StampOf;
using cutweave::testing::TruncateFile;
using cutweave::testing::TestPicture;
using cutweave::testing::TestVideoOptions;
using cutweave::testing::WriteWholeFile;

// The painter of scenes 0, 1, 2, ... starting at `starts` (0 first, increasing).
FramePainter HardCutPainter(const std::vector<int>& starts) {
  std::vector<int> scenes;
  std::vector<int> lengths;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    scenes.push_back(static_cast<int>(i));
    lengths.push_back(i + 1 < starts.size() ? starts[i + 1] - starts[i] : 1 << 20);
  }
  return ProgrammePainter(scenes, lengths);
}

// A small 160 x 120 test video of `frames` frames: quick to encode and detect.
TestVideoOptions SmallVideo(int frames) {
  TestVideoOptions options;
  options.width = 160;
  options.height = 120;
  options.frameCount = frames;
  return options;
}

std::vector<std::int64_t> DetectedStarts(const Detection& detection) {
  std::vector<std::int64_t> starts{0};
  for (const DetectedCut& cut : detection.cuts) starts.push_back(cut.frame);
  return starts;
}

struct GeneratedCase {
  const char* name;
  const char* file;
  const char* codec;
  const char* pixelFormat = "yuv420p";
};

void PrintTo(const GeneratedCase& c, std::ostream* os) { *os << c.name; }

class GeneratedVideoTest : public ::testing::TestWithParam<GeneratedCase> {};

const std::vector<int> kTrueStarts = {0, 23, 51, 80, 97};
constexpr int kFrames = 120;

TEST_P(GeneratedVideoTest, FindsEveryHardCutExactly) {
  const ScratchDirectory scratch;
  TestVideoOptions options = SmallVideo(kFrames);
  options.codec = GetParam().codec;
  options.pixelFormat = GetParam().pixelFormat;
  EncodeTestVideo(GetParam().file, options, HardCutPainter(kTrueStarts));

  std::int64_t lastProgress = 0;
  DetectOptions detectOptions;
  detectOptions.progress = [&lastProgress](std::int64_t decoded, std::int64_t) { lastProgress = decoded; };
  const Detection detection = DetectScenes(GetParam().file, detectOptions);
  EXPECT_EQ(detection.frameCount, kFrames);
  EXPECT_EQ(lastProgress, kFrames);
  EXPECT_EQ(DetectedStarts(detection), std::vector<std::int64_t>(kTrueStarts.begin(), kTrueStarts.end()));
  EXPECT_TRUE(detection.warnings.empty());
  EXPECT_EQ(CountVideoFrames(GetParam().file), kFrames);
}

INSTANTIATE_TEST_SUITE_P(Codecs, GeneratedVideoTest,
                         ::testing::Values(GeneratedCase{"H264WithBFrames", "cuts.mp4", "libx264"},
                                           GeneratedCase{"Mpeg4WithBFrames", "cuts.avi", "mpeg4"},
                                           GeneratedCase{"LosslessFfv1", "cuts.mkv", "ffv1"},
                                           // Luma of more than 8 bits, alone, packed with chroma, or none as such.
                                           GeneratedCase{"TenBit", "cuts10.mkv", "ffv1", "yuv420p10le"},
                                           GeneratedCase{"Grey", "grey.mkv", "ffv1", "gray"},
                                           GeneratedCase{"PackedYuyv", "packed.avi", "rawvideo", "yuyv422"},
                                           GeneratedCase{"Rgb", "rgb.mkv", "ffv1", "bgr0"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A dissolve of one blended frame between two scenes: the new scene starts at
// the blend or right after it.
TEST(DetectTest, FindsACutWithABlendedFrameWithinOneFrame) {
  const ScratchDirectory scratch;
  constexpr int kBlend = 40;
  TestVideoOptions options = SmallVideo(80);
  EncodeTestVideo("blend.mp4", options, [](int frame, TestPicture& picture) {
    if (frame != kBlend) return PaintScene(frame < kBlend ? 0 : 1, frame, picture);
    TestPicture other = picture;
    std::vector<std::uint8_t> y(static_cast<std::size_t>(picture.y.pitch * picture.y.height));
    std::vector<std::uint8_t> u(static_cast<std::size_t>(picture.u.pitch * picture.u.height));
    std::vector<std::uint8_t> v(static_cast<std::size_t>(picture.v.pitch * picture.v.height));
    other.y.data = y.data();
    other.u.data = u.data();
    other.v.data = v.data();
    PaintScene(0, frame, picture);
    PaintScene(1, frame, other);
    for (const auto& [mine, theirs] : {std::pair{picture.y, other.y}, {picture.u, other.u}, {picture.v, other.v}}) {
      for (int row = 0; row < mine.height; ++row) {
        for (int x = 0; x < mine.width; ++x) {
          std::uint8_t& pixel = mine.data[row * mine.pitch + x];
          pixel = static_cast<std::uint8_t>((pixel + theirs.data[row * theirs.pitch + x] + 1) / 2);
        }
      }
    }
  });
  const Detection detection = DetectScenes("blend.mp4", {});
  ASSERT_EQ(detection.cuts.size(), 1u);
  EXPECT_GE(detection.cuts[0].frame, kBlend);
  EXPECT_LE(detection.cuts[0].frame, kBlend + 1);
}

// MPEG program streams joined byte by byte, the second at another size: the
// decoder changes frame size mid-stream, and detection goes on with a fresh
// graph, numbering frames on from the first part.
TEST(DetectTest, GoesOnAcrossAChangeOfFrameSize) {
  const ScratchDirectory scratch;
  TestVideoOptions small = SmallVideo(40);
  small.codec = "mpeg2video";
  EncodeTestVideo("small.mpg", small, HardCutPainter({0, 20}));
  TestVideoOptions large = small;
  large.width = 192;
  large.height = 144;
  EncodeTestVideo("large.mpg", large, ProgrammePainter({2, 3}, {15, 25}));
  WriteWholeFile("joined.mpg",
                 cutweave::testing::ReadWholeFile("small.mpg") + cutweave::testing::ReadWholeFile("large.mpg"));

  const Detection detection = DetectScenes("joined.mpg", {});
  // The demuxer may lose a frame where the streams meet; a picture that does
  // not decode there leaves its number to the next one, as in a clip.
  EXPECT_GE(detection.frameCount, 79);
  EXPECT_LE(detection.frameCount, 80);
  ASSERT_EQ(detection.cuts.size(), 2u);
  EXPECT_EQ(detection.cuts[0].frame, 20);
  EXPECT_GE(detection.cuts[1].frame, detection.frameCount - 26);
  EXPECT_LE(detection.cuts[1].frame, detection.frameCount - 25);
}

TEST(DetectTest, AThresholdAboveEveryScoreFindsNoCut) {
  const ScratchDirectory scratch;
  TestVideoOptions options = SmallVideo(60);
  EncodeTestVideo("cuts.mp4", options, HardCutPainter({0, 30}));
  DetectOptions detectOptions;
  detectOptions.threshold = 100;
  const Detection detection = DetectScenes("cuts.mp4", detectOptions);
  EXPECT_EQ(detection.frameCount, 60);
  EXPECT_TRUE(detection.cuts.empty());
}

TEST(DetectTest, ConvertTakesTheFrameCountFromAVideo) {
  const ScratchDirectory scratch;
  TestVideoOptions options = SmallVideo(45);
  EncodeTestVideo("video.mkv", options, cutweave::testing::StampedPainter());
  ConvertOptions convertOptions;
  convertOptions.video = "video.mkv";
  const ConvertResult result = Convert(TextFile("cuts.txt", "10\n44\n45\n"), convertOptions);
  EXPECT_EQ(FormatSceneList(result.scenes), "45\n0\n10\n44\n");
}

TEST(DetectTest, TheCommandWritesTheDetectedList) {
  const ScratchDirectory scratch;
  TestVideoOptions options = SmallVideo(kFrames);
  EncodeTestVideo("cuts.mp4", options, HardCutPainter(kTrueStarts));
  const ProgramRun run = RunScenes("detect cuts.mp4 -o scenes.txt --stats stats.csv");
  EXPECT_EQ(run.status, 0) << run.err;
  // Not a terminal, so no progress line.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(cutweave::testing::ReadWholeFile("scenes.txt"), "120\n0\n23\n51\n80\n97\n");
  // The statistics: a header, then a line per frame, each ending in its
  // verdict; the cuts are the frames marked 1.
  std::istringstream stats(cutweave::testing::ReadWholeFile("stats.csv"));
  std::string line;
  std::getline(stats, line);
  EXPECT_EQ(line.rfind("frame,", 0), 0u) << line;
  EXPECT_NE(line.find(",cut,reason"), std::string::npos) << line;
  std::vector<std::int64_t> marked;
  int lines = 0;
  while (std::getline(stats, line)) {
    const std::size_t reason = line.rfind(',');
    if (line.compare(reason - 2, 2, ",1") == 0) marked.push_back(std::stoll(line.substr(0, line.find(','))));
    ++lines;
  }
  EXPECT_EQ(lines, 120);
  EXPECT_EQ(marked, (std::vector<std::int64_t>{23, 51, 80, 97}));
}

// The statistics file is an output like the list: it may replace neither
// the video nor the list, whatever name it is given.
TEST(DetectTest, TheStatisticsFileReplacesNeitherTheVideoNorTheList) {
  const ScratchDirectory scratch;
  EncodeTestVideo("cuts.mp4", SmallVideo(40), HardCutPainter({0, 20}));
  const std::string video = cutweave::testing::ReadWholeFile("cuts.mp4");
  std::filesystem::create_symlink("cuts.mp4", "link.csv");
  for (const char* arguments : {"detect cuts.mp4 --stats link.csv", "detect cuts.mp4 -o list.txt --stats list.txt"}) {
    const ProgramRun run = RunScenes(arguments);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_NE(run.err.find("--stats"), std::string::npos) << run.err;
  }
  EXPECT_EQ(cutweave::testing::ReadWholeFile("cuts.mp4"), video);
  EXPECT_FALSE(std::filesystem::exists("list.txt"));
}

// HardCutPainter's scenes with each frame's stamp, so that a clip's frame
// tells which picture of the programme it is.
FramePainter StampedCutPainter(const std::vector<int>& starts) {
  return [scenes = HardCutPainter(starts)](int frame, TestPicture& picture) {
    scenes(frame, picture);
    cutweave::testing::PaintFrameStamp(picture.y, frame);
  };
}

void OverwriteWithNoise(const std::string& path, double from, int bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(static_cast<double>(std::filesystem::file_size(path)) * from));
  std::mt19937 random(5);
  for (int i = 0; i < bytes; ++i) file.put(static_cast<char>(random()));
}

struct DamageCase {
  const char* name;
  const char* file;
  const char* codec;
  bool faststart;
  std::function<void(const std::string&)> damage;  // empty: the file stays whole
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DetectAndClipTest : public ::testing::TestWithParam<DamageCase> {};

// Detection numbers a file's frames as the cutweave command's clip over it
// does, damaged files included: every cut the clip shows (a frame showing the
// first picture of a scene of the programme after the last picture of the
// scene before) is detected at that frame's number, and any other detected
// cut lies where damage breaks the run of pictures. Damage is warned of, as
// the clip warns of it, and detection goes on.
TEST_P(DetectAndClipTest, DetectsEachCutAtTheFrameWhereTheClipShowsIt) {
  const DamageCase& c = GetParam();
  const ScratchDirectory scratch;
  const std::vector<int> starts = {0, 17, 40, 66, 80, 103, 131, 150, 171};
  TestVideoOptions options = SmallVideo(190);
  options.codec = c.codec;
  options.keyframeInterval = 30;
  options.faststart = c.faststart;
  EncodeTestVideo(c.file, options, StampedCutPainter(starts));
  if (c.damage) c.damage(c.file);

  const Detection detection = DetectScenes(c.file, {});
  std::vector<std::string> clipWarnings;
  video::VideoFileOptions clipOptions;
  clipOptions.warn = [&clipWarnings](const std::string& text) { clipWarnings.push_back(text); };
  const PClip clip = video::OpenVideoFileClip(c.file, clipOptions);
  const std::vector<std::string> openingWarnings = clipWarnings;
  ASSERT_EQ(detection.frameCount, clip->GetVideoInfo().num_frames);
  EXPECT_GT(detection.frameCount, 100);

  // The picture each frame of the clip shows (-1: no readable stamp), and
  // whether it follows on from the one before.
  std::vector<int> shown;
  for (int n = 0; n < clip->GetVideoInfo().num_frames; ++n) {
    shown.push_back(StampOf(clip->GetFrame(n, nullptr)).value_or(-1));
  }
  const auto followsOn = [&shown](std::size_t n) { return shown[n] >= 0 && shown[n] == shown[n - 1] + 1; };
  const auto startsScene = [&starts](int picture) { return std::find(starts.begin(), starts.end(), picture) != starts.end(); };
  std::vector<std::int64_t> cutsShown{0};
  for (std::size_t n = 1; n < shown.size(); ++n) {
    if (followsOn(n) && startsScene(shown[n])) cutsShown.push_back(static_cast<std::int64_t>(n));
  }
  const std::vector<std::int64_t> detected = DetectedStarts(detection);
  EXPECT_GE(cutsShown.size(), 5u);
  for (const std::int64_t cut : cutsShown) {
    EXPECT_NE(std::find(detected.begin(), detected.end(), cut), detected.end()) << "the clip shows a cut at " << cut;
  }
  for (const std::int64_t cut : detected) {
    const auto n = static_cast<std::size_t>(cut);
    EXPECT_TRUE(n == 0 || !followsOn(n) || startsScene(shown[n]))
        << "detected cut " << cut << " lies inside a scene, at picture " << shown[n];
  }
  if (c.damage) {
    EXPECT_EQ(detection.warnings.empty(), openingWarnings.empty());
  } else {
    EXPECT_EQ(detected, std::vector<std::int64_t>(starts.begin(), starts.end()));
    EXPECT_TRUE(detection.warnings.empty());
  }
  // What the clip warns of when opened, detection warns of too.
  for (const std::string& warning : openingWarnings) {
    EXPECT_NE(std::find(detection.warnings.begin(), detection.warnings.end(), warning), detection.warnings.end())
        << warning;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DetectAndClipTest,
    ::testing::Values(
        DamageCase{"H264WithBFrames", "cuts.mp4", "libx264", false, {}},
        DamageCase{"Mpeg2InProgramStream", "cuts.mpg", "mpeg2video", false, {}},
        DamageCase{"TruncatedFaststartMp4", "cut.mp4", "libx264", true, [](const std::string& path) { TruncateFile(path, 0.7); }},
        DamageCase{"TruncatedMatroska", "cut.mkv", "libx264", false, [](const std::string& path) { TruncateFile(path, 0.7); }},
        DamageCase{"NoiseInATransportStream", "noisy.ts", "mpeg2video", false,
                   [](const std::string& path) { OverwriteWithNoise(path, 0.5, 3000); }}),
    [](const auto& test) { return std::string(test.param.name); });

// A file's stream N, named as FILE#N like a clip source; stream 1 of a file
// of one stream is a clear error.
TEST(DetectTest, TakesTheStreamOfFileHashN) {
  const ScratchDirectory scratch;
  EncodeTestVideo("cuts.mkv", SmallVideo(60), HardCutPainter({0, 30}));
  EXPECT_EQ(DetectedStarts(DetectScenes("cuts.mkv#0", {})), (std::vector<std::int64_t>{0, 30}));
  EXPECT_EQ(CountVideoFrames("cuts.mkv#0"), 60);
  try {
    DetectScenes("cuts.mkv#1", {});
    ADD_FAILURE() << "stream 1 was read";
  } catch (const ToolError& error) {
    EXPECT_STREQ(error.what(), "\"cuts.mkv\" has no stream 1 (it has 1, numbered from 0)");
  }
}

// Real clips and the cuts their project publishes for them.
struct RealClip {
  const char* file;
  std::int64_t frames;
  std::vector<std::int64_t> trueCuts;
};

const std::filesystem::path kRealClips = testing::TestDataPath("testdata/real/pyscenedetect");

TEST(RealClipTest, FindsThePublishedCuts) {
  if (!std::filesystem::exists(kRealClips)) GTEST_SKIP() << testing::MissingTestData(kRealClips);
  const std::vector<RealClip> clips = {
      {"goldeneye/goldeneye-10s-cfr-rot90.mp4", 240, {90, 210}},
      // Every third frame dropped: the same cuts fall at decoded frames 60 and 140.
      {"goldeneye/goldeneye-10s-vfr-drop3.mp4", 160, {60, 140}},
      // Two hard cuts, and at 394 a new shot faded in from black.
      {"other/testvideo.mp4", 720, {30, 180, 394}},
      // Fades only; no hard cut to find.
      {"other/fades.mp4", 250, {}},
  };
  std::size_t truePositives = 0;
  std::size_t detected = 0;
  std::size_t relevant = 0;
  for (const RealClip& clip : clips) {
    SCOPED_TRACE(clip.file);
    const Detection detection = DetectScenes((kRealClips / clip.file).string(), {});
    EXPECT_EQ(detection.frameCount, clip.frames);
    for (const DetectedCut& cut : detection.cuts) {
      const bool matches = std::any_of(clip.trueCuts.begin(), clip.trueCuts.end(), [&](std::int64_t truth) {
        return cut.frame >= truth - 1 && cut.frame <= truth + 1;
      });
      EXPECT_TRUE(matches) << "false cut at " << cut.frame << " (score " << cut.score << ")";
      if (matches) ++truePositives;
    }
    detected += detection.cuts.size();
    relevant += clip.trueCuts.size();
  }
  const double precision = detected == 0 ? 1.0 : static_cast<double>(truePositives) / static_cast<double>(detected);
  const double recall = static_cast<double>(truePositives) / static_cast<double>(relevant);
  std::cout << "real clips: " << truePositives << " of " << detected << " detected cuts true, " << truePositives
            << " of " << relevant << " published cuts found: precision " << precision << ", recall " << recall << "\n";
  RecordProperty("precision", std::to_string(precision));
  RecordProperty("recall", std::to_string(recall));
  EXPECT_EQ(precision, 1.0);
  EXPECT_EQ(truePositives, relevant);
}

}  // namespace
}  // namespace cutweave::scenes
