// Collects the signatures of every row's middle samples during the frame pass, for the picture marks.
#pragma once

#include <vector>

#include "cutweave/frame_plan.h"
#include "tools/cutweave/frame_pass.h"
#include "tools/cutweave/picture_marks.h"

namespace cutweave {

class PictureSampler final : public ServedFrameSink {
 public:
  explicit PictureSampler(std::vector<AlignedPair> pairs);

  // Frames 8k + 1, 8k + 2, 8k + 5 and 8k + 6 of the rows' present sides.
  bool Wants(int n) const override;
  void Take(int n, const VideoFrame& frame) override;

  // One entry per row.
  const std::vector<RowPictures>& Pictures() const { return pictures_; }

 private:
  std::vector<AlignedPair> pairs_;
  std::vector<RowPictures> pictures_;
};

}  // namespace cutweave
