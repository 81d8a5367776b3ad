// Video file clips over real footage: random access matches a plain decode, and the VFR version matches the CFR one.
#include "tools/video/video_file_clip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_data.h"
#include "tests/tools/video/clip_checks.h"

namespace cutweave::video {
namespace {

using cutweave::testing::PictureHash;
using cutweave::testing::SequentialHashes;

const std::filesystem::path kClips = testing::TestDataPath("testdata/real/pyscenedetect");

std::string ClipPath(const char* name) { return (kClips / name).string(); }

struct RealClip {
  const char* name;
  const char* file;
  int width;
  int height;
  int frames;
  unsigned fpsNumerator;
  unsigned fpsDenominator;
  int randomRequests;  // few where keyframes are far apart: each may decode hundreds of frames
};

// GoogleTest finds this overload by the argument's type and prints the file name for a parameter
// instead of its raw bytes.
void PrintTo(const RealClip& clip, std::ostream* out) { *out << clip.file; }

class RealClipTest : public ::testing::TestWithParam<RealClip> {};

TEST_P(RealClipTest, RandomAccessGivesThePicturesOfAPlainDecode) {
  const RealClip& real = GetParam();
  const std::string path = ClipPath(real.file);
  if (!std::filesystem::exists(path)) GTEST_SKIP() << testing::MissingTestData(path);
  std::vector<std::string> warnings;
  VideoFileOptions options;
  options.warn = [&](const std::string& text) { warnings.push_back(text); };
  const PClip clip = OpenVideoFileClip(path, options);
  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.width, real.width);
  EXPECT_EQ(vi.height, real.height);
  EXPECT_EQ(vi.fps_numerator, real.fpsNumerator);
  EXPECT_EQ(vi.fps_denominator, real.fpsDenominator);
  ASSERT_EQ(vi.num_frames, real.frames);

  const std::vector<std::uint64_t> reference = SequentialHashes(path);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(real.frames));
  std::mt19937 random(1220);
  std::uniform_int_distribution<int> anyFrame(0, real.frames - 1);
  std::vector<int> requests;
  for (int i = 0; i < real.randomRequests; ++i) requests.push_back(anyFrame(random));
  for (int n = real.frames - 1; n >= real.frames - 3; --n) requests.push_back(n);
  for (int n = 0; n < real.frames; n += 7) requests.push_back(n);
  for (const int n : requests) {
    EXPECT_EQ(PictureHash(*clip->GetFrame(n, nullptr)), reference[static_cast<std::size_t>(n)]) << "frame " << n;
  }
  EXPECT_THAT(warnings, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    PySceneDetect, RealClipTest,
    ::testing::Values(RealClip{"GoldenEyeCfr", "goldeneye/goldeneye-10s-cfr-rot90.mp4", 1280, 544, 240, 24000, 1001, 16},
                      RealClip{"TestVideo", "other/testvideo.mp4", 1280, 720, 720, 30000, 1001, 8},
                      RealClip{"Fades", "other/fades.mp4", 480, 320, 250, 25, 1, 40}),
    [](const ::testing::TestParamInfo<RealClip>& param) { return param.param.name; });

TEST(RealClipTest, TheVariableRateVersionNumbersTheFramesItKept) {
  const std::string cfrPath = ClipPath("goldeneye/goldeneye-10s-cfr-rot90.mp4");
  const std::string vfrPath = ClipPath("goldeneye/goldeneye-10s-vfr-drop3.mp4");
  if (!std::filesystem::exists(vfrPath)) GTEST_SKIP() << testing::MissingTestData(vfrPath);
  std::vector<std::string> warnings;
  VideoFileOptions options;
  options.warn = [&](const std::string& text) { warnings.push_back(text); };
  const PClip vfr = OpenVideoFileClip(vfrPath, options);
  const PClip cfr = OpenVideoFileClip(cfrPath);
  EXPECT_EQ(vfr->GetVideoInfo().num_frames, 160);
  EXPECT_THAT(warnings, ::testing::ElementsAre(::testing::HasSubstr("variable frame rate")));
  // Every third frame was dropped: kept frame k is frame k + k / 2 of the full version.
  for (const int k : {159, 0, 1, 2, 59, 60, 61, 100, 139, 140}) {
    const PVideoFrame kept = vfr->GetFrame(k, nullptr);
    EXPECT_LT(cutweave::testing::MeanLumaDifference(*kept, *cfr->GetFrame(k + k / 2, nullptr)), 2.0) << k;
  }
}

}  // namespace
}  // namespace cutweave::video
