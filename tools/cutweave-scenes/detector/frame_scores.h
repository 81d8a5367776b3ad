// How each picture differs from the ones before it: the measures the cut decision weighs.
#pragma once

#include <deque>

#include "tools/cutweave-scenes/detector/frame_features.h"
#include "tools/video/scene_detection.h"

namespace cutweave::scenes {

// Scores each picture against the pictures before it, in order.
class FrameScorer {
 public:
  // The scores of the picture `grids` of frame `frame`, the next one in order.
  FrameScores Score(std::int64_t frame, FieldGrids grids);

 private:
  std::deque<FieldGrids> recent_;  // the latest pictures, the newest last
  std::vector<float> beforeBlack_;  // the shapes of the last picture before the latest black run
  std::vector<float> latestLit_;    // the shapes of the latest picture that is not black
  std::vector<float> previousShape_;
};

}  // namespace cutweave::scenes
