// What the detector keeps of each picture: both fields' luma, averaged down to a small grid.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace cutweave::scenes {

// The grid each field is averaged down to: enough cells that a cut between
// two pictures of one mean brightness shows, few enough that noise and grain
// average out and the work is tiny beside decoding.
inline constexpr int GridColumns = 64;
inline constexpr int GridRows = 36;
inline constexpr int HistogramBins = 32;

// One picture, reduced: the cell means of its top field (even rows) and of
// its bottom field (odd rows), on the 0-255 scale whatever the bit depth.
struct FieldGrids {
  int width = 0;    // the picture's size
  int height = 0;
  int columns = 0;  // at most GridColumns; fewer for pictures narrower than that
  int rows = 0;     // at most GridRows; fewer for fields shorter than that
  std::array<std::vector<float>, 2> fields;  // columns * rows cells each, row by row
  std::array<float, HistogramBins> histogram{};  // share of the sampled luma in each bin
  float darkShare = 0;                           // share of the sampled luma below DarkLevel
  float meanLuma = 0;
};

// Luma at or below this on the 0-255 scale counts as black, for both the
// limited range (black at 16) and the full range (black at 0).
inline constexpr int DarkLevel = 40;

// Reduces `picture`. Formats whose luma is not one component of its own
// (RGB, palettes) are converted to grey first, through `scratch`.
class FieldSampler {
 public:
  FieldSampler();
  ~FieldSampler();
  FieldSampler(const FieldSampler&) = delete;
  FieldSampler& operator=(const FieldSampler&) = delete;

  void Sample(const AVFrame& picture, FieldGrids& grids);

 private:
  struct Converter;
  Converter* converter_;  // made at the first picture that needs one
};

}  // namespace cutweave::scenes
