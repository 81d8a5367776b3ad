// The cut decision on made-up scores: what it takes for a cut, and what it weeds out.
#include "tools/cutweave-scenes/detector/cut_decision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cutweave::scenes {
namespace {

constexpr int kFrames = 120;

// A still, lit scene: every measure near nothing.
FrameScores Calm(std::int64_t frame) {
  FrameScores scores;
  scores.frame = frame;
  scores.compared = frame > 0;
  scores.fieldChange = {0.5f, 0.5f};
  scores.coarseChange = {0.3f, 0.3f};
  scores.histogramChange = 0.01f;
  scores.meanLuma = 120;
  scores.changeFrom.fill(1.0f);
  return scores;
}

// A new picture on `fields` (both, or only the top or bottom one), unlike any before it.
void NewPicture(FrameScores& scores, std::array<bool, 2> fields = {true, true}) {
  for (std::size_t parity = 0; parity < 2; ++parity) {
    if (!fields[parity]) continue;
    scores.fieldChange[parity] = 60;
    scores.coarseChange[parity] = 50;
  }
  scores.histogramChange = 0.8f;
  scores.shapeChange = 0.9f;
  scores.changeFrom.fill(60.0f);
}

// Frames whose pictures `picture` numbers: a frame showing another picture
// than the frame before is a new picture, and its changes from the frames
// before tell which it has seen.
std::vector<FrameScores> FramesOf(const std::function<int(int)>& picture) {
  std::vector<FrameScores> frames;
  for (int frame = 0; frame < kFrames; ++frame) {
    FrameScores scores = Calm(frame);
    if (frame > 0 && picture(frame) != picture(frame - 1)) NewPicture(scores);
    for (int back = 2; back <= static_cast<int>(FlashReach); ++back) {
      scores.changeFrom[static_cast<std::size_t>(back - 2)] =
          frame < back ? -1.0f : picture(frame) != picture(frame - back) ? 60.0f : 1.0f;
    }
    frames.push_back(scores);
  }
  return frames;
}

struct Case {
  const char* name;
  std::function<int(int)> picture;
  std::function<void(std::vector<FrameScores>&, DetectOptions&)> adjust;  // may be empty
  std::vector<std::int64_t> cuts;
  std::vector<std::string> warnings;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CutDecisionTest : public ::testing::TestWithParam<Case> {};

TEST_P(CutDecisionTest, TakesTheCutsAndOnlyThem) {
  DetectOptions options;
  Detection detection;
  detection.frameCount = kFrames;
  detection.frameRate = 24;
  detection.frames = FramesOf(GetParam().picture);
  if (GetParam().adjust) GetParam().adjust(detection.frames, options);
  DecideCuts(options, detection);
  std::vector<std::int64_t> cuts;
  for (const DetectedCut& cut : detection.cuts) cuts.push_back(cut.frame);
  EXPECT_EQ(cuts, GetParam().cuts);
  EXPECT_EQ(detection.warnings, GetParam().warnings);
  ASSERT_EQ(detection.verdicts.size(), detection.frames.size());
  for (const std::int64_t cut : cuts) EXPECT_TRUE(detection.verdicts[static_cast<std::size_t>(cut)].cut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutDecisionTest,
    ::testing::Values(
        Case{"AHardCut", [](int n) { return n >= 40; }, {}, {40}, {}},
        // Two bright frames, then the scene as it was.
        Case{"AFlashIsNoCut", [](int n) { return n == 40 || n == 41; }, {}, {}, {}},
        // A pan to and fro: the new picture was there three frames before.
        Case{"MotionThatComesBackIsNoCut", [](int n) { return n >= 40; },
             [](auto& f, auto&) { f[40].changeFrom[1] = 1; }, {}, {}},
        // Every block brighter by the same amount: the shapes stay.
        Case{"AFadingPictureIsNoCut", [](int n) { return n >= 40; },
             [](auto& f, auto&) { f[40].shapeChange = 0.01f; }, {}, {}},
        // Telecined: one field in two frames of five repeats throughout; the
        // new scene's first field is the bottom one of frame 40, its top one
        // comes in frame 41.
        Case{"PulldownCutsAtTheFirstFrameHoldingTheNewScene", [](int n) { return n >= 40; },
             [](auto& f, auto&) {
               for (std::size_t i = 1; i < f.size(); ++i) {
                 f[i].fieldChange = {i % 5 == 2 ? 0.0f : 6.0f, i % 5 == 4 ? 0.0f : 6.0f};
               }
               f[40].fieldChange[0] = 6;
               f[40].coarseChange[0] = 0.3f;
               NewPicture(f[41], {true, false});
             },
             {40}, {}},
        Case{"CloseCutsKeepTheFirstAndNoneJustBeforeTheEnd", [](int n) { return (n >= 40) + (n >= 44) + (n >= 117); },
             {}, {40}, {}},
        Case{"AShorterMinimumInFramesKeepsThem", [](int n) { return (n >= 40) + (n >= 44) + (n >= 117); },
             [](auto&, auto& options) { options.minSceneLength = {2, false}; }, {40, 44, 117}, {}},
        Case{"ABurstIsWarnedOf", [](int n) { return (n >= 60) + (n >= 62) + (n >= 64) + (n >= 66); },
             [](auto&, auto& options) {
               options.minSceneLength = {1, false};
               options.threshold = 1;
             },
             {60, 62, 64, 66},
             {"4 cuts less than 3 frames apart between frames 60 and 66: pulldown or motion taken for cuts?"}},
        Case{"AThresholdAboveEveryScoreFindsNothing", [](int n) { return n >= 40; },
             [](auto&, auto& options) { options.threshold = 100; }, {}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// A fade to black and back: the cut falls at the first frame after the black
// when the picture faded in is another one, and there is none when it is the
// picture from before.
TEST(CutDecisionTest, AFadeToBlackAndBackCutsAfterTheBlackOnlyForANewPicture) {
  for (const float shapeAfter : {0.9f, 0.05f}) {
    SCOPED_TRACE(shapeAfter);
    Detection detection;
    detection.frameCount = kFrames;
    detection.frameRate = 24;
    for (FrameScores& scores : FramesOf([](int) { return 0; })) {
      const std::int64_t frame = scores.frame;
      if (frame >= 40 && frame < 52) scores.meanLuma = 120.0f - 8.0f * static_cast<float>(frame - 39);
      if (frame >= 52 && frame < 58) {
        scores.meanLuma = 16;
        scores.darkShare = 1;
        scores.fieldChange = {0, 0};
      }
      if (frame >= 58) scores.shapeFromBeforeBlack = shapeAfter;
      detection.frames.push_back(scores);
    }
    // The fade-in's brightening trips the measures on its second frame.
    NewPicture(detection.frames[59]);
    DecideCuts({}, detection);
    std::vector<std::int64_t> cuts;
    for (const DetectedCut& cut : detection.cuts) cuts.push_back(cut.frame);
    EXPECT_EQ(cuts, shapeAfter > 0.5f ? std::vector<std::int64_t>{58} : std::vector<std::int64_t>{});
  }
}

}  // namespace
}  // namespace cutweave::scenes
