// Cutweave with pictures=true: the middle frame of each scene decides among pairs of equal length.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include "plugin/messages.h"
#include "tests/plugin/plugin_fixture.h"

namespace cutweave::testing {
namespace {

// A YV12 clip of 64 x 48 frames whose frame n shows shot `shotOf(n)`, a
// pattern of waves of its own; it notes every frame requested.
class ShotClip final : public IClip {
 public:
  ShotClip(IScriptEnvironment& env, int frames, std::function<int(int)> shotOf)
      : env_(env), shotOf_(std::move(shotOf)) {
    vi_.width = 64;
    vi_.height = 48;
    vi_.pixel_type = VideoInfo::CS_YV12;
    vi_.fps_numerator = 25;
    vi_.fps_denominator = 1;
    vi_.num_frames = frames;
  }

  PVideoFrame GetFrame(int n, IScriptEnvironment*) override {
    requests.push_back(n);
    PVideoFrame frame = env_.NewVideoFrame(vi_);
    const int shot = shotOf_(n);
    for (int y = 0; y < vi_.height; ++y) {
      BYTE* row = frame->GetWritePtr(PLANAR_Y) + static_cast<std::ptrdiff_t>(y) * frame->GetPitch(PLANAR_Y);
      for (int x = 0; x < vi_.width; ++x) {
        const double u = (x + 0.5) / vi_.width, v = (y + 0.5) / vi_.height;
        row[x] = static_cast<BYTE>(128 + 90 * std::sin(2 * std::numbers::pi * (1 + shot % 3) * u + shot) *
                                             std::cos(2 * std::numbers::pi * (1 + shot / 3 % 3) * v - shot));
      }
    }
    return frame;
  }
  bool GetParity(int) override { return false; }
  void GetAudio(void*, std::int64_t, std::int64_t, IScriptEnvironment*) override {}
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

  std::vector<int> requests;

 private:
  IScriptEnvironment& env_;
  std::function<int(int)> shotOf_;
  VideoInfo vi_;
};

class CutweavePictures : public CutweaveTest {
 protected:
  // Two scenes of 30 frames, shots 1 and 2 in the first clip, 2 and 1 in the second.
  void SetUp() override {
    CutweaveTest::SetUp();
    WriteWholeFile("scenes.txt", "60 0 30\n");
    firstShots_ = new ShotClip(env_, 60, [](int n) { return n < 30 ? 1 : 2; });
    secondShots_ = new ShotClip(env_, 60, [](int n) { return n < 30 ? 2 : 1; });
    first_ = firstShots_;
    second_ = secondShots_;
  }
  void TearDown() override {
    first_ = nullptr;
    second_ = nullptr;
    CutweaveTest::TearDown();
  }

  ShotClip* firstShots_ = nullptr;
  ShotClip* secondShots_ = nullptr;
  PClip first_, second_;
};

TEST_F(CutweavePictures, PairsSwappedScenesByTheirMiddleFramesDecodedOncePerScene) {
  static_cast<void>(Cutweave("scenes.txt", "scenes.txt", first_, second_));
  EXPECT_EQ(ReadReport(), "0...29\t0...29\t0\n30...59\t30...59\t0\n");
  EXPECT_TRUE(firstShots_->requests.empty());

  static_cast<void>(Cutweave("scenes.txt", "scenes.txt", first_, second_, {{"pictures", true}}));
  EXPECT_EQ(ReadReport(), "\t0...29\t\n0...29\t30...59\t30\n30...59\t\t\n");
  EXPECT_EQ(firstShots_->requests, (std::vector<int>{15, 45}));
  EXPECT_EQ(secondShots_->requests, (std::vector<int>{15, 45}));

  // Weight 0 leaves the lengths alone.
  static_cast<void>(Cutweave("scenes.txt", "scenes.txt", first_, second_, {{"pictures", true}, {"pictureweight", 0}}));
  EXPECT_EQ(ReadReport(), "0...29\t0...29\t0\n30...59\t30...59\t0\n");
}

TEST_F(CutweavePictures, RefusesAlignmentByTimeAndAWeightOutOfRange) {
  struct Case {
    std::vector<NamedArgument> named;
    std::string message;
  };
  const Case cases[] = {
      {{{"pictures", true}, {"bytime", true}}, PicturesNotByTimeMessage},
      {{{"pictures", true}, {"pictureweight", -1}}, "Cutweave: pictureweight -1 lies outside 0 to 1000000."},
      {{{"pictures", true}, {"pictureweight", 1000001}}, "Cutweave: pictureweight 1000001 lies outside 0 to 1000000."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<AVSValue> args = {"scenes.txt", "scenes.txt", first_, second_};
    std::vector<const char*> names(args.size(), nullptr);
    for (const NamedArgument& argument : c.named) {
      args.push_back(argument.value);
      names.push_back(argument.name);
    }
    EXPECT_EQ(MessageOf<AvisynthError>([&] { env_.Invoke("Cutweave", ArrayOf(args), names.data()); }), c.message);
  }
}

}  // namespace
}  // namespace cutweave::testing
