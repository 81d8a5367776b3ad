// What a scene detection takes and gives: its options, its cuts, every frame's scores and its warnings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cutweave::scenes {

// How far back a picture is compared, in frames: a flash or a blip shorter
// than this that returns to the picture before it is no cut.
inline constexpr std::size_t FlashReach = 8;

// What the detector measures of one picture against those before it.
struct FrameScores {
  std::int64_t frame = 0;           // the frame's number, as the cutweave command's clip numbers it
  bool compared = false;            // false for the first picture and after a change of picture size
  std::array<float, 2> fieldChange{};   // the top and bottom fields' change from the picture before, 0-255
  std::array<float, 2> coarseChange{};  // the same over coarse blocks, where noise and grain average out
  float histogramChange = 0;        // the luma histograms' distance from the picture before, 0-1
  float interField = 0;             // how far the picture's two fields differ: combing
  float darkShare = 0;              // share of the picture that is black
  float meanLuma = 0;               // 0-255
  std::array<float, FlashReach - 1> changeFrom{};  // the change from 2, 3, ... frames back; -1 where none
  // How far the picture's shapes, whatever their brightness, lie from the
  // last picture before the latest run of black ones: 0 the same, 1 and
  // more unrelated; -1 when no black run came yet.
  float shapeFromBeforeBlack = -1;
  float shapeChange = 0;  // the same measure against the picture before: near 0 while a picture fades
};

// A picture of which at least this share is black counts as a black one.
inline constexpr float BlackPictureShare = 0.95f;

// Whether to score on fields, for telecined and interlaced material.
enum class PulldownMode { Auto, On, Off };

// The shortest scene the detector makes when none is given, in seconds.
inline constexpr double DefaultMinSceneSeconds = 0.25;
// The adaptive score's threshold when none is given.
inline constexpr double DefaultThreshold = 3.0;

// The shortest scene, in frames or in seconds.
struct MinSceneLength {
  double value = DefaultMinSceneSeconds;
  bool seconds = true;
};

// Told after every decoded frame: the frames so far and the file's frame count.
using ProgressCallback = std::function<void(std::int64_t decoded, std::int64_t expected)>;

struct DetectOptions {
  double threshold = DefaultThreshold;  // how far a frame's change must stand above its neighbours'
  MinSceneLength minSceneLength;
  PulldownMode pulldown = PulldownMode::Auto;
  ProgressCallback progress;  // may be empty
};

struct DetectedCut {
  std::int64_t frame;  // the first frame of the new scene, numbered as the cutweave command's clip numbers it
  double score;        // the adaptive score for that frame
};

// The verdict on one frame, for the statistics file.
struct FrameVerdict {
  double score = 0;     // the frame's change, combined over the measures
  double adaptive = 0;  // that change against its neighbours'
  bool cut = false;
  std::string reason;   // why a candidate was or was not taken: "cut", "flash", "fade", "short", ...
};

struct Detection {
  std::int64_t frameCount = 0;        // the file's frames, as a clip over it has them
  std::vector<DetectedCut> cuts;      // in frame order; frame 0 is never among them
  std::vector<FrameScores> frames;    // every picture's scores, in order
  std::vector<FrameVerdict> verdicts; // one for each of `frames`
  bool fieldBased = false;            // scored on fields (telecined or interlaced)
  double frameRate = 0;               // frames per second, 0 when unknown
  std::vector<std::string> warnings;  // for the user, each one sentence
};

}  // namespace cutweave::scenes
