// Averaging a picture's luma down to a grid per field, reading a sample of its pixels.
#include "tools/cutweave-scenes/detector/frame_features.h"

#include <algorithm>
#include <memory>
#include <new>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace cutweave::scenes {

namespace {

// Where and how a picture stores its luma samples.
struct LumaLayout {
  const std::uint8_t* data = nullptr;
  int linesize = 0;
  int step = 1;        // bytes from one sample to the next in a row
  int offset = 0;      // bytes before the first sample of a row
  int shift = 0;       // bits to drop below the sample
  int depth = 8;
  bool bigEndian = false;
};

bool HasPlainLuma(const AVPixFmtDescriptor* descriptor) {
  constexpr std::uint64_t Unsuitable =
      AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL |
      AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BAYER;
  return descriptor != nullptr && descriptor->nb_components > 0 && (descriptor->flags & Unsuitable) == 0 &&
         descriptor->comp[0].depth >= 8 && descriptor->comp[0].depth <= 16;
}

// A luma sample on the 0-255 scale.
inline int SampleAt(const LumaLayout& luma, int row, int x) {
  const std::uint8_t* at = luma.data + static_cast<std::ptrdiff_t>(row) * luma.linesize +
                           static_cast<std::ptrdiff_t>(x) * luma.step + luma.offset;
  if (luma.depth == 8 && luma.shift == 0) return *at;
  const unsigned word = luma.bigEndian ? (unsigned{at[0]} << 8) | at[1] : (unsigned{at[1]} << 8) | at[0];
  return static_cast<int>(((word >> luma.shift) & ((1u << luma.depth) - 1)) >> (luma.depth - 8));
}

constexpr int SamplesPerCell = 2;

// What the samples of one row add to the cells, the histogram and the dark
// count; `read(x)` gives the sample at x on the 0-255 scale.
struct RowTotals {
  std::vector<std::uint32_t> cellSums;
  std::vector<std::uint32_t> cellCounts;
  std::array<std::uint32_t, HistogramBins> histogram{};
  std::uint64_t dark = 0;
};

template <typename Read>
void SampleRow(const Read& read, const std::vector<int>& columnStarts, int stepX, RowTotals& totals) {
  const std::size_t columns = columnStarts.size() - 1;
  for (std::size_t column = 0; column < columns; ++column) {
    std::uint32_t cellSum = 0;
    std::uint32_t count = 0;
    for (int x = columnStarts[column]; x < columnStarts[column + 1]; x += stepX) {
      const int value = read(x);
      cellSum += static_cast<std::uint32_t>(value);
      ++count;
      ++totals.histogram[static_cast<std::size_t>(value) * HistogramBins / 256];
      totals.dark += value <= DarkLevel ? 1u : 0u;
    }
    totals.cellSums[column] += cellSum;
    totals.cellCounts[column] += count;
  }
}

}  // namespace

struct FieldSampler::Converter {
  SwsContext* scaler = nullptr;
  AVFrame* grey = nullptr;
  ~Converter() {
    sws_freeContext(scaler);
    av_frame_free(&grey);
  }
  // `picture` as an 8-bit grey picture of its size.
  const AVFrame& Convert(const AVFrame& picture) {
    if (grey == nullptr && (grey = av_frame_alloc()) == nullptr) throw std::bad_alloc();
    if (grey->width != picture.width || grey->height != picture.height) {
      av_frame_unref(grey);
      grey->width = picture.width;
      grey->height = picture.height;
      grey->format = AV_PIX_FMT_GRAY8;
      if (av_frame_get_buffer(grey, 0) < 0) throw std::bad_alloc();
    }
    scaler = sws_getCachedContext(scaler, picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                  picture.width, picture.height, AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr,
                                  nullptr);
    if (scaler == nullptr) throw std::bad_alloc();
    sws_scale(scaler, picture.data, picture.linesize, 0, picture.height, grey->data, grey->linesize);
    return *grey;
  }
};

FieldSampler::FieldSampler() : converter_(nullptr) {}
FieldSampler::~FieldSampler() { delete converter_; }

void FieldSampler::Sample(const AVFrame& source, FieldGrids& grids) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source.format));
  const AVFrame* picture = &source;
  if (!HasPlainLuma(descriptor)) {
    if (converter_ == nullptr) converter_ = new Converter;
    picture = &converter_->Convert(source);
    descriptor = av_pix_fmt_desc_get(AV_PIX_FMT_GRAY8);
  }
  const AVComponentDescriptor& component = descriptor->comp[0];
  LumaLayout luma;
  luma.data = picture->data[component.plane];
  luma.linesize = picture->linesize[component.plane];
  luma.step = component.step;
  luma.offset = component.offset;
  luma.shift = component.shift;
  luma.depth = component.depth;
  luma.bigEndian = (descriptor->flags & AV_PIX_FMT_FLAG_BE) != 0;

  const int width = std::max(picture->width, 1);
  const int height = std::max(picture->height, 1);
  // A picture of one row has one field, read as both.
  const int fieldRows = height >= 2 ? height / 2 : 1;
  grids.width = source.width;
  grids.height = source.height;
  grids.columns = std::min(GridColumns, width);
  grids.rows = std::min(GridRows, fieldRows);
  // A few samples a cell each way: their mean is nearly as steady as the
  // cell's from one picture to the next, at a fraction of the reading.
  const int stepX = std::max(1, width / grids.columns / SamplesPerCell);
  const int stepY = std::max(1, fieldRows / grids.rows / SamplesPerCell);

  std::vector<int> columnStarts(static_cast<std::size_t>(grids.columns) + 1);
  for (std::size_t column = 0; column < columnStarts.size(); ++column) {
    columnStarts[column] = static_cast<int>(static_cast<std::int64_t>(column) * width / grids.columns);
  }
  // Most pictures are 8-bit with their luma one byte a sample: read those
  // straight from the row.
  const bool plainBytes = luma.depth == 8 && luma.shift == 0;
  RowTotals totals;
  std::uint64_t sum = 0;
  std::uint64_t samples = 0;
  for (int parity = 0; parity < 2; ++parity) {
    std::vector<float>& field = grids.fields[static_cast<std::size_t>(parity)];
    field.assign(static_cast<std::size_t>(grids.columns) * static_cast<std::size_t>(grids.rows), 0.0f);
    const int firstRow = height >= 2 ? parity : 0;
    for (int cellRow = 0; cellRow < grids.rows; ++cellRow) {
      totals.cellSums.assign(static_cast<std::size_t>(grids.columns), 0u);
      totals.cellCounts.assign(static_cast<std::size_t>(grids.columns), 0u);
      const int fieldBegin = static_cast<int>(static_cast<std::int64_t>(cellRow) * fieldRows / grids.rows);
      const int fieldEnd = static_cast<int>(static_cast<std::int64_t>(cellRow + 1) * fieldRows / grids.rows);
      for (int fieldRow = fieldBegin; fieldRow < fieldEnd; fieldRow += stepY) {
        const int row = height >= 2 ? firstRow + 2 * fieldRow : 0;
        if (plainBytes) {
          const std::uint8_t* line = luma.data + static_cast<std::ptrdiff_t>(row) * luma.linesize + luma.offset;
          const std::ptrdiff_t step = luma.step;
          SampleRow([line, step](int x) { return int{line[x * step]}; }, columnStarts, stepX, totals);
        } else {
          SampleRow([&luma, row](int x) { return SampleAt(luma, row, x); }, columnStarts, stepX, totals);
        }
      }
      for (std::size_t column = 0; column < static_cast<std::size_t>(grids.columns); ++column) {
        const std::uint32_t count = std::max(totals.cellCounts[column], 1u);
        sum += totals.cellSums[column];
        samples += totals.cellCounts[column];
        field[static_cast<std::size_t>(cellRow) * static_cast<std::size_t>(grids.columns) + column] =
            static_cast<float>(totals.cellSums[column]) / static_cast<float>(count);
      }
    }
  }
  const std::array<std::uint32_t, HistogramBins>& histogram = totals.histogram;
  const std::uint64_t dark = totals.dark;
  const double total = static_cast<double>(std::max<std::uint64_t>(samples, 1));
  for (int bin = 0; bin < HistogramBins; ++bin) {
    grids.histogram[static_cast<std::size_t>(bin)] = static_cast<float>(histogram[static_cast<std::size_t>(bin)] / total);
  }
  grids.darkShare = static_cast<float>(static_cast<double>(dark) / total);
  grids.meanLuma = static_cast<float>(static_cast<double>(sum) / total);
}

}  // namespace cutweave::scenes
