// Painting of the test pattern: a 3 x 5 pixel font scaled up, on a tinted background.
#include "host/pattern_picture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace cutweave {
namespace {

constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;
constexpr int kCellWidth = kGlyphWidth + 1;  // one column of space after each glyph

// Rows of each glyph, top first; bit 2 is the left column.
struct Glyph {
  char symbol;
  unsigned char rows[kGlyphHeight];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'-', {0, 0, 7, 0, 0}}, {':', {0, 2, 0, 2, 0}},
};

const Glyph* GlyphOf(char symbol) {
  const auto found = std::ranges::find(kGlyphs, symbol, &Glyph::symbol);
  return found == std::end(kGlyphs) ? nullptr : &*found;
}

// A colour in both families, so that every pixel type paints the same scene.
struct Colour {
  BYTE y, u, v;
  BYTE r, g, b;
};
constexpr Colour kInk{235, 128, 128, 235, 235, 235};
constexpr Colour kBackgrounds[] = {
    {80, 150, 150, 130, 50, 130},  // purple
    {80, 170, 110, 40, 60, 140},   // blue: clip 1
    {80, 100, 170, 150, 70, 30},   // orange: clip 2
    {80, 100, 100, 40, 120, 50},   // green
};

// A rectangle of picture pixels, top-down, half-open.
struct Rect {
  int x0, y0, x1, y1;
};

class Painter {
 public:
  Painter(const PVideoFrame& target, const VideoInfo& format) : frame_(target), vi_(format) {}

  void Fill(Rect rect, const Colour& colour) const {
    rect = {std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, vi_.width), std::min(rect.y1, vi_.height)};
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return;
    if (vi_.IsYV12()) {
      FillBytes(PLANAR_Y, rect, 1, 0, colour.y);
      const Rect chroma{rect.x0 / 2, rect.y0 / 2, rect.x1 / 2, rect.y1 / 2};
      FillBytes(PLANAR_U, chroma, 1, 0, colour.u);
      FillBytes(PLANAR_V, chroma, 1, 0, colour.v);
    } else if (vi_.IsYUY2()) {
      FillBytes(0, rect, 2, 0, colour.y);
      const Rect pairs{rect.x0 / 2, rect.y0, (rect.x1 + 1) / 2, rect.y1};
      FillBytes(0, pairs, 4, 1, colour.u);
      FillBytes(0, pairs, 4, 3, colour.v);
    } else {
      const int step = vi_.IsRGB32() ? 4 : 3;
      const Rect stored{rect.x0, vi_.height - rect.y1, rect.x1, vi_.height - rect.y0};  // bottom-up rows
      FillBytes(0, stored, step, 0, colour.b);
      FillBytes(0, stored, step, 1, colour.g);
      FillBytes(0, stored, step, 2, colour.r);
      if (step == 4) FillBytes(0, stored, step, 3, 255);
    }
  }

 private:
  // Sets byte `offset` of every `step`-byte unit in the rectangle's rows of `plane`.
  void FillBytes(int plane, Rect units, int step, int offset, BYTE value) const {
    BYTE* data = frame_->GetWritePtr(plane);
    const int pitch = frame_->GetPitch(plane);
    const int rowSize = frame_->GetRowSize(plane);
    const int rows = std::min(units.y1, frame_->GetHeight(plane));
    for (int y = units.y0; y < rows; ++y) {
      BYTE* row = data + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = units.x0; x < units.x1 && x * step + offset < rowSize; ++x) row[x * step + offset] = value;
    }
  }

  const PVideoFrame& frame_;
  const VideoInfo& vi_;
};

}  // namespace

void PaintPatternPicture(const PVideoFrame& frame, const VideoInfo& vi, int id, int frameNumber) {
  const Painter painter(frame, vi);
  painter.Fill({0, 0, vi.width, vi.height}, kBackgrounds[static_cast<std::size_t>(id) % std::size(kBackgrounds)]);

  const std::string text = std::to_string(id) + ":" + std::to_string(frameNumber);
  const int textUnits = static_cast<int>(text.size()) * kCellWidth - 1;
  // At most nine tenths of the width and half the height.
  const int scale = std::min(vi.width / 10 * 9 / textUnits, vi.height / 2 / kGlyphHeight);
  if (scale < 1) return;
  const int left = (vi.width - textUnits * scale) / 2;
  const int top = (vi.height - kGlyphHeight * scale) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = GlyphOf(text[i]);
    const int cellLeft = left + static_cast<int>(i) * kCellWidth * scale;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if ((glyph->rows[row] >> (kGlyphWidth - 1 - column) & 1) == 0) continue;
        const int x = cellLeft + column * scale;
        const int y = top + row * scale;
        painter.Fill({x, y, x + scale, y + scale}, kInk);
      }
    }
  }
}

}  // namespace cutweave
