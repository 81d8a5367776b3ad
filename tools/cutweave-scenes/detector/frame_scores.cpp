// The changes between a picture and the ones before it, per field and at two scales.
#include "tools/cutweave-scenes/detector/frame_scores.h"

#include <algorithm>
#include <cmath>

namespace cutweave::scenes {

namespace {

// The grid's cells are averaged again in blocks of this many a side for the
// coarse change, where even noise that covers the picture averages out.
constexpr int CoarseBlock = 8;

bool SameSize(const FieldGrids& a, const FieldGrids& b) { return a.width == b.width && a.height == b.height; }

// The mean absolute difference of two fields' cells, on the 0-255 scale.
float CellChange(const std::vector<float>& a, const std::vector<float>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
  return a.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(a.size()));
}

// The same over blocks of CoarseBlock x CoarseBlock cells.
float CoarseChange(const std::vector<float>& a, const std::vector<float>& b, int columns, int rows) {
  double total = 0;
  int blocks = 0;
  for (int top = 0; top < rows; top += CoarseBlock) {
    for (int left = 0; left < columns; left += CoarseBlock) {
      double difference = 0;
      int cells = 0;
      for (int row = top; row < std::min(rows, top + CoarseBlock); ++row) {
        for (int column = left; column < std::min(columns, left + CoarseBlock); ++column) {
          const std::size_t at = static_cast<std::size_t>(row * columns + column);
          difference += a[at] - b[at];
          ++cells;
        }
      }
      total += std::fabs(difference / std::max(cells, 1));
      ++blocks;
    }
  }
  return blocks == 0 ? 0.0f : static_cast<float>(total / blocks);
}

float HistogramDistance(const FieldGrids& a, const FieldGrids& b) {
  double sum = 0;
  for (int bin = 0; bin < HistogramBins; ++bin) {
    sum += std::fabs(a.histogram[static_cast<std::size_t>(bin)] - b.histogram[static_cast<std::size_t>(bin)]);
  }
  return static_cast<float>(sum / 2);
}

// Below this spread of its cells (0-255) a picture is flat: it has no shapes.
constexpr double FlatSpread = 2;

// The picture's cells, both fields averaged, less their mean and scaled to
// unit spread: what stays of a picture as it fades. A flat picture's shape
// is the single cell {0}.
std::vector<float> ShapeOf(const FieldGrids& grids) {
  const std::size_t cells = grids.fields[0].size();
  std::vector<float> shape(cells);
  double sum = 0;
  for (std::size_t i = 0; i < cells; ++i) sum += shape[i] = (grids.fields[0][i] + grids.fields[1][i]) / 2;
  const double mean = cells == 0 ? 0 : sum / static_cast<double>(cells);
  double spread = 0;
  for (const float cell : shape) spread += (cell - mean) * (cell - mean);
  spread = cells == 0 ? 0 : std::sqrt(spread / static_cast<double>(cells));
  if (spread < FlatSpread) return {0.0f};
  for (float& cell : shape) cell = static_cast<float>((cell - mean) / spread);
  return shape;
}

// 1 less the correlation of two shapes: 0 for one picture at two
// brightnesses (or two flat ones), about 1 for unrelated pictures.
float ShapeDistance(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return 1;
  if (a.size() == 1) return 0;
  double product = 0;
  for (std::size_t i = 0; i < a.size(); ++i) product += a[i] * b[i];
  return static_cast<float>(1 - product / static_cast<double>(a.size()));
}

float PictureChange(const FieldGrids& a, const FieldGrids& b) {
  return (CellChange(a.fields[0], b.fields[0]) + CellChange(a.fields[1], b.fields[1])) / 2;
}

}  // namespace

FrameScores FrameScorer::Score(std::int64_t frame, FieldGrids grids) {
  FrameScores scores;
  scores.frame = frame;
  scores.darkShare = grids.darkShare;
  scores.meanLuma = grids.meanLuma;
  scores.interField = CellChange(grids.fields[0], grids.fields[1]);
  // A change of picture size (streams joined end to end) starts the
  // comparisons afresh: it is no cut.
  if (!recent_.empty() && !SameSize(recent_.back(), grids)) {
    recent_.clear();
    beforeBlack_.clear();
    latestLit_.clear();
    previousShape_.clear();
  }
  if (!recent_.empty()) {
    const FieldGrids& previous = recent_.back();
    scores.compared = true;
    for (std::size_t parity = 0; parity < 2; ++parity) {
      scores.fieldChange[parity] = CellChange(grids.fields[parity], previous.fields[parity]);
      scores.coarseChange[parity] =
          CoarseChange(grids.fields[parity], previous.fields[parity], grids.columns, grids.rows);
    }
    scores.histogramChange = HistogramDistance(grids, previous);
  }
  for (std::size_t back = 2; back <= FlashReach; ++back) {
    scores.changeFrom[back - 2] =
        back <= recent_.size() ? PictureChange(grids, recent_[recent_.size() - back]) : -1.0f;
  }
  const bool black = grids.darkShare >= BlackPictureShare;
  std::vector<float> shape = ShapeOf(grids);
  if (scores.compared) scores.shapeChange = ShapeDistance(shape, previousShape_);
  if (!black) {
    latestLit_ = shape;
  } else if (!recent_.empty() && recent_.back().darkShare < BlackPictureShare) {
    beforeBlack_ = latestLit_;
  }
  if (!beforeBlack_.empty() && !black) scores.shapeFromBeforeBlack = ShapeDistance(latestLit_, beforeBlack_);
  previousShape_ = std::move(shape);
  recent_.push_back(std::move(grids));
  if (recent_.size() > FlashReach) recent_.pop_front();
  return scores;
}

}  // namespace cutweave::scenes
