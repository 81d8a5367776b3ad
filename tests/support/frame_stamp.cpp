// Paints and reads the block stamp of a frame number.
#include "tests/support/frame_stamp.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace cutweave::testing {
namespace {

// Cell layout, row-major over two rows of 11: a white and a black marker (so
// that a flat picture never reads as a number), 16 bits of the Gray-coded
// frame number, most significant first, and 4 parity bits, parity bit k
// covering the data bits whose index is k modulo 4.
constexpr int kColumns = 11;
constexpr int kRows = 2;
constexpr int kCells = kColumns * kRows;
constexpr int kDataBits = 16;
constexpr int kParityBits = 4;
constexpr int kFirstDataCell = 2;
constexpr int kFirstParityCell = kFirstDataCell + kDataBits;
static_assert(kFirstParityCell + kParityBits == kCells);

constexpr std::uint8_t kBlack = 16;
constexpr std::uint8_t kWhite = 235;
// A cell's mean must be this clear to count; anything between is unreadable.
constexpr int kBlackAtMost = 80;
constexpr int kWhiteAtLeast = 170;

struct CellBounds {
  int left, top, right, bottom;  // half-open
};

// Cells cover the top eighth of the picture; each row is a sixteenth high.
CellBounds Cell(int index, int width, int height) {
  const int column = index % kColumns;
  const int row = index / kColumns;
  const auto x = [&](int c) { return static_cast<int>(static_cast<std::int64_t>(c) * width / kColumns); };
  const auto y = [&](int r) { return static_cast<int>(static_cast<std::int64_t>(r) * height / 16); };
  return {x(column), y(row), x(column + 1), y(row + 1)};
}

std::array<bool, kCells> CellsFor(int frame) {
  const auto gray = static_cast<unsigned>(frame) ^ (static_cast<unsigned>(frame) >> 1);
  std::array<bool, kCells> cells{};
  cells[0] = true;
  cells[1] = false;
  std::array<bool, kParityBits> parity{};
  for (int bit = 0; bit < kDataBits; ++bit) {
    const bool set = ((gray >> (kDataBits - 1 - bit)) & 1U) != 0;
    cells[static_cast<std::size_t>(kFirstDataCell + bit)] = set;
    parity[static_cast<std::size_t>(bit % kParityBits)] ^= set;
  }
  for (int k = 0; k < kParityBits; ++k) {
    cells[static_cast<std::size_t>(kFirstParityCell + k)] = parity[static_cast<std::size_t>(k)];
  }
  return cells;
}

// The mean of the cell's inner half, away from edges that coding and scaling blur.
int InnerMean(const std::uint8_t* luma, int pitch, const CellBounds& cell) {
  const int marginX = (cell.right - cell.left) / 4;
  const int marginY = (cell.bottom - cell.top) / 4;
  std::int64_t sum = 0;
  std::int64_t count = 0;
  for (int y = cell.top + marginY; y < cell.bottom - marginY; ++y) {
    const std::uint8_t* row = luma + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = cell.left + marginX; x < cell.right - marginX; ++x) {
      sum += row[x];
      ++count;
    }
  }
  return count == 0 ? -1 : static_cast<int>(sum / count);
}

}  // namespace

void PaintFrameStamp(const PicturePlane& luma, int frame) {
  if (frame < 0 || frame > kMaxStampedFrame) {
    throw std::invalid_argument("frame number " + std::to_string(frame) +
                                " does not fit in a stamp (0 to " +
                                std::to_string(kMaxStampedFrame) + ")");
  }
  const auto cells = CellsFor(frame);
  for (int index = 0; index < kCells; ++index) {
    const CellBounds cell = Cell(index, luma.width, luma.height);
    const std::uint8_t value = cells[static_cast<std::size_t>(index)] ? kWhite : kBlack;
    for (int y = cell.top; y < cell.bottom; ++y) {
      std::uint8_t* row = luma.data + static_cast<std::ptrdiff_t>(y) * luma.pitch;
      for (int x = cell.left; x < cell.right; ++x) row[x] = value;
    }
  }
}

std::optional<int> ReadFrameStamp(const std::uint8_t* luma, int pitch, int width, int height) {
  std::array<bool, kCells> cells{};
  for (int index = 0; index < kCells; ++index) {
    const int mean = InnerMean(luma, pitch, Cell(index, width, height));
    if (mean < 0) return std::nullopt;
    if (mean <= kBlackAtMost) {
      cells[static_cast<std::size_t>(index)] = false;
    } else if (mean >= kWhiteAtLeast) {
      cells[static_cast<std::size_t>(index)] = true;
    } else {
      return std::nullopt;
    }
  }
  unsigned gray = 0;
  for (int bit = 0; bit < kDataBits; ++bit) {
    gray = (gray << 1) | (cells[static_cast<std::size_t>(kFirstDataCell + bit)] ? 1U : 0U);
  }
  unsigned frame = gray;
  for (unsigned shift = 1; shift < kDataBits; shift <<= 1) frame ^= frame >> shift;
  if (CellsFor(static_cast<int>(frame)) != cells) return std::nullopt;
  return static_cast<int>(frame);
}

}  // namespace cutweave::testing
