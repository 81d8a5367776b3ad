// Averaging the luma down to 16 x 16 cells, normalising them, and the correlation of two such pictures.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cutweave/pictures.h"

namespace cutweave {
namespace {

constexpr int Size = PictureSignature::Size;
// A spread of luma below this (of 255) is a flat picture.
constexpr double FlatSpread = 2.0;

double Correlation(const PictureSignature& a, const PictureSignature& b) {
  double correlation = 0;
  for (std::size_t k = 0; k < a.cells.size(); ++k) correlation += double{a.cells[k]} * b.cells[k];
  return std::clamp(correlation, -1.0, 1.0);
}

}  // namespace

std::optional<int> SceneMiddleFrame(const Scene& scene, int frames) {
  const std::int64_t middle = scene.start + SceneLength(scene) / 2;
  if (SceneLength(scene) <= 0 || middle < 0 || middle >= frames) return std::nullopt;
  return static_cast<int>(middle);
}

std::optional<PictureSignature> SignLuma(const LumaPlane& plane) {
  const int width = plane.width;
  const int height = plane.height;
  if (plane.samples == nullptr || width < Size || height < Size) return std::nullopt;
  std::array<double, Size * Size> cells{};
  // Cells split the plane as evenly as whole pixels allow.
  for (int cy = 0; cy < Size; ++cy) {
    const int y0 = cy * height / Size, y1 = (cy + 1) * height / Size;
    for (int cx = 0; cx < Size; ++cx) {
      const int x0 = cx * width / Size, x1 = (cx + 1) * width / Size;
      long long sum = 0;
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = plane.samples + static_cast<std::ptrdiff_t>(y) * plane.pitch;
        for (int x = x0; x < x1; ++x) sum += row[x];
      }
      cells[static_cast<std::size_t>(cy * Size + cx)] =
          static_cast<double>(sum) / static_cast<double>((y1 - y0) * (x1 - x0));
    }
  }
  double mean = 0;
  for (double cell : cells) mean += cell;
  mean /= cells.size();
  double squares = 0;
  for (double cell : cells) squares += (cell - mean) * (cell - mean);
  const double spread = std::sqrt(squares / cells.size());
  if (spread < FlatSpread) return std::nullopt;
  PictureSignature signature;
  // Unit length, so that a dot product is the correlation.
  const double norm = std::sqrt(squares);
  for (std::size_t k = 0; k < cells.size(); ++k) signature.cells[k] = static_cast<float>((cells[k] - mean) / norm);
  return signature;
}

int PictureDistance(const PictureSignature& a, const PictureSignature& b) {
  return static_cast<int>(std::lround(50 * (1 - Correlation(a, b))));
}

double PictureDifference(const PictureSignature& a, const PictureSignature& b) { return 1 - Correlation(a, b); }

}  // namespace cutweave
