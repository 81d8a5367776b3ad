// Scene detection on generated videos with known cuts and on real clips with published cuts.
#include "tools/cutweave-scenes/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/output/scratch_directory.h"
#include "tests/support/test_video.h"
#include "tests/tools/cutweave-scenes/scene_painter.h"
#include "tests/tools/cutweave-scenes/run_tool.h"
#include "tools/cutweave-scenes/convert.h"

namespace cutweave::scenes {
namespace {

using cutweave::testing::EncodeTestVideo;
using cutweave::testing::FramePainter;
using cutweave::testing::ScratchDirectory;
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
};

void PrintTo(const GeneratedCase& c, std::ostream* os) { *os << c.name; }

class GeneratedVideoTest : public ::testing::TestWithParam<GeneratedCase> {};

const std::vector<int> kTrueStarts = {0, 23, 51, 80, 97};
constexpr int kFrames = 120;

TEST_P(GeneratedVideoTest, FindsEveryHardCutExactly) {
  const ScratchDirectory scratch;
  TestVideoOptions options = SmallVideo(kFrames);
  options.codec = GetParam().codec;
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
                                           GeneratedCase{"LosslessFfv1", "cuts.mkv", "ffv1"}),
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
  // The demuxer may lose a frame where the streams meet.
  EXPECT_GE(detection.frameCount, 79);
  EXPECT_LE(detection.frameCount, 80);
  ASSERT_EQ(detection.cuts.size(), 2u);
  EXPECT_EQ(detection.cuts[0].frame, 20);
  EXPECT_EQ(detection.cuts[1].frame, detection.frameCount - 25);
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
  const ToolRun run = RunScenes("detect cuts.mp4 -o scenes.txt");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Not a terminal, so no progress line.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(cutweave::testing::ReadWholeFile("scenes.txt"), "120\n0\n23\n51\n80\n97\n");
}

// Real clips and the cuts their project publishes for them.
struct RealClip {
  const char* file;
  std::int64_t frames;
  std::vector<std::int64_t> trueCuts;
};

const std::filesystem::path kRealClips = std::filesystem::path(CUTWEAVE_SOURCE_DIR) / "../shared/testdata/real/pyscenedetect";

TEST(RealClipTest, FindsThePublishedCuts) {
  if (!std::filesystem::exists(kRealClips)) GTEST_SKIP() << "no real test clips at " << kRealClips;
  const std::vector<RealClip> clips = {
      {"goldeneye/goldeneye-10s-cfr-rot90.mp4", 240, {90, 210}},
      // Every third frame dropped: the same cuts fall at decoded frames 60 and 140.
      {"goldeneye/goldeneye-10s-vfr-drop3.mp4", 160, {60, 140}},
      // 394 ends a slow transition that scdet scores below 1; the clip holds two hard cuts.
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
  // Every hard cut; only the slow transition at 394 is missed.
  EXPECT_EQ(truePositives, relevant - 1);
}

}  // namespace
}  // namespace cutweave::scenes
