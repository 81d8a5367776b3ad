// What a scene detection takes and gives: its options, its cuts and its warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cutweave::scenes {

// scdet's threshold when none is given: a frame whose scene score (0 to 100)
// is above it starts a scene. On real clips with known cuts the hard cuts
// scored 11.8 to 30.5 and every other frame, fades included, 1.2 at most;
// 5 lies well inside that gap, where scdet's own default of 10 is close to
// the weakest cut.
inline constexpr double DefaultThreshold = 5.0;

// Told after every decoded frame: the frames so far and the file's frame count.
using ProgressCallback = std::function<void(std::int64_t decoded, std::int64_t expected)>;

struct DetectOptions {
  double threshold = DefaultThreshold;  // scdet's threshold, 0 to 100
  ProgressCallback progress;             // may be empty
};

struct DetectedCut {
  std::int64_t frame;  // the first frame of the new scene, numbered as the cutweave command's clip numbers it
  double score;        // scdet's score for that frame
};

struct Detection {
  std::int64_t frameCount = 0;        // the file's frames, as a clip over it has them
  std::vector<DetectedCut> cuts;      // in frame order; frame 0 is never among them
  std::vector<std::string> warnings;  // for the user, each one sentence
};

}  // namespace cutweave::scenes
