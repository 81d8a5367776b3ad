// Composes the contact sheet in RGB from scaled samples and coloured bands, and codes it with libavcodec's PNG encoder.
#include "tools/cutweave/contact_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "cutweave/frame_plan.h"
#include "support/output_file.h"
#include "tools/cutweave/review_mark.h"
#include "tools/cutweave/sheet_pages.h"
#include "tools/cutweave/thumbnails.h"
#include "tools/video/ffmpeg_handles.h"

namespace cutweave {
namespace {

using video::CodecContextHandle;
using video::FfmpegErrorText;
using video::FrameHandle;
using video::PacketHandle;
using video::ScalerHandle;

constexpr unsigned Background = 0xffffff;
constexpr unsigned Ink = 0xffffff;
constexpr unsigned HeaderInk = 0x222222;
// Each font pixel becomes a 2 x 2 square, so a glyph covers 6 x 10 pixels and fits the 16-pixel
// band with 3 pixels above and below.
constexpr int GlyphScale = 2;

// A 3 x 5 pixel font of the characters row numbers and kinds need; each
// glyph is five rows of three bits, the high bit on the left.
struct Glyph {
  char character;
  // Top row first. The 'l' {4, 4, 4, 4, 7} is the left column lit in four rows over a full bottom
  // row.
  std::array<std::uint8_t, 5> rows;
};
constexpr Glyph Glyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'a', {2, 5, 7, 5, 5}}, {'c', {3, 4, 4, 4, 3}},
    {'d', {6, 5, 5, 5, 6}}, {'e', {7, 4, 6, 4, 7}}, {'f', {7, 4, 6, 4, 4}}, {'g', {3, 4, 5, 5, 3}},
    {'h', {5, 5, 7, 5, 5}}, {'i', {7, 2, 2, 2, 7}}, {'l', {4, 4, 4, 4, 7}}, {'m', {5, 7, 7, 5, 5}},
    {'n', {6, 5, 5, 5, 5}}, {'o', {2, 5, 5, 5, 2}}, {'r', {6, 5, 6, 5, 5}}, {'s', {3, 4, 2, 1, 6}},
    {'t', {7, 2, 2, 2, 2}}, {'y', {5, 5, 2, 2, 2}}, {'-', {0, 0, 7, 0, 0}}, {' ', {0, 0, 0, 0, 0}},
    {'b', {4, 4, 6, 5, 6}}, {'j', {1, 1, 1, 5, 2}}, {'k', {5, 5, 6, 5, 5}}, {'p', {6, 5, 6, 4, 4}},
    {'q', {3, 5, 3, 1, 1}}, {'u', {5, 5, 5, 5, 7}}, {'v', {5, 5, 5, 5, 2}}, {'w', {5, 5, 7, 7, 5}},
    {'x', {5, 5, 2, 5, 5}}, {'z', {7, 1, 2, 4, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'/', {1, 1, 2, 4, 4}}, {'_', {0, 0, 0, 0, 7}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}},
    {'+', {0, 2, 7, 2, 0}}, {',', {0, 0, 0, 2, 4}}, {'#', {5, 7, 5, 7, 5}}, {'?', {7, 1, 3, 0, 2}},
};

// FFmpeg calls report failure by a negative code. Zero and positive results pass, which matters
// for sws_scale, whose success value is the number of rows it wrote.
void Check(int code, const std::filesystem::path& file, const char* call) {
  if (code < 0)
    throw std::runtime_error("Cannot make the contact sheet \"" + file.string() + "\": " + call + ": " +
                             FfmpegErrorText(code) + ".");
}

// An RGB picture under composition.
class Canvas {
 public:
  // Index(0, height) is the offset just past the last row, thus the buffer's size in bytes. It
  // reads width_, so width_ has to stay declared before pixels_.
  Canvas(int width, int height) : width_(width), height_(height), pixels_(Index(0, height)) {
    Fill(0, 0, width, height, Background);
  }

  // Paints the half-open rectangle from (x, y) to (x + w, y + h). Parts outside the canvas are
  // clipped, and an empty or fully outside rectangle paints nothing.
  void Fill(int x, int y, int w, int h, unsigned colour) {
    for (int row = std::max(y, 0); row < std::min(y + h, height_); ++row) {
      for (int column = std::max(x, 0); column < std::min(x + w, width_); ++column) {
        std::uint8_t* pixel = At(column, row);
        // The casts keep the low eight bits: 0x1f6fb4 gives 0x1f, 0x6f, 0xb4, in the byte order of
        // AV_PIX_FMT_RGB24.
        pixel[0] = static_cast<std::uint8_t>(colour >> 16);
        pixel[1] = static_cast<std::uint8_t>(colour >> 8);
        pixel[2] = static_cast<std::uint8_t>(colour);
      }
    }
  }

  // Writes `text` from (x, y) in `colour`, as far as it fits before
  // `right`; capitals as small letters, a character the font lacks as "?".
  // Returns where the text ends.
  int Text(int x, int y, std::string_view text, int right, unsigned colour = Ink) {
    for (char c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      auto glyph = std::find_if(std::begin(Glyphs), std::end(Glyphs),
                                [c](const Glyph& g) { return g.character == c; });
      if (glyph == std::end(Glyphs))
        glyph = std::find_if(std::begin(Glyphs), std::end(Glyphs), [](const Glyph& g) { return g.character == '?'; });
      if (x + 3 * GlyphScale > right) return x;
      for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
          if ((glyph->rows[static_cast<std::size_t>(row)] >> (2 - column) & 1) != 0)
            Fill(x + column * GlyphScale, y + row * GlyphScale, GlyphScale, GlyphScale, colour);
        }
      }
      x += 4 * GlyphScale;
    }
    return x;
  }

  // Unchecked, unlike Fill: the caller must pass a position inside the canvas. The pointer stays
  // good for the canvas's life because the buffer is never resized.
  std::uint8_t* At(int x, int y) { return pixels_.data() + Index(x, y); }
  // Rows lie back to back without padding, three bytes a pixel.
  int Pitch() const { return width_ * 3; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::uint8_t* Data() const { return pixels_.data(); }

 private:
  // Coordinates are never negative here: Fill clips them to the canvas.
  std::size_t Index(int x, int y) const {
    // Each factor is widened before the multiplication, so the offset is not computed in int.
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
  }

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

// Scales served 4:2:0 frames into the canvas as RGB.
class SampleScaler {
 public:
  // The size given is that of the scaled sample. The scaling context waits for the first Draw,
  // when the size of the served frames is known.
  SampleScaler(int width, int height, const std::filesystem::path& file) : width_(width), height_(height), file_(file) {}

  void Draw(const VideoFrame& frame, Canvas& canvas, int x, int y) {
    // 4:2:0 chroma has half the luma's width and height, so an odd last column or row is left out:
    // 853 becomes 852.
    const int sourceWidth = frame.GetRowSize(PLANAR_Y) & ~1;
    const int sourceHeight = frame.GetHeight(PLANAR_Y) & ~1;
    // A frame too small to hold one chroma sample leaves its place in the background colour.
    if (sourceWidth < 2 || sourceHeight < 2) return;
    // Frames of one size share one context; it is rebuilt only when the source size changes.
    if (!scaler_ || sourceWidth != scalerWidth_ || sourceHeight != scalerHeight_) {
      scaler_.reset(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_YUV420P, width_, height_, AV_PIX_FMT_RGB24,
                                   SWS_AREA, nullptr, nullptr, nullptr));
      if (!scaler_) throw std::runtime_error("Cannot scale the samples of the contact sheet \"" + file_.string() + "\".");
      scalerWidth_ = sourceWidth;
      scalerHeight_ = sourceHeight;
    }
    const std::uint8_t* const planes[] = {frame.GetReadPtr(PLANAR_Y), frame.GetReadPtr(PLANAR_U),
                                          frame.GetReadPtr(PLANAR_V)};
    const int pitches[] = {frame.GetPitch(PLANAR_Y), frame.GetPitch(PLANAR_U), frame.GetPitch(PLANAR_V)};
    // The scaler writes straight into the canvas. Stepping by the canvas's pitch rather than the
    // sample's own width puts each sample row below the last within the larger picture. The sample
    // must fit there, as nothing clips it.
    std::uint8_t* const target[] = {canvas.At(x, y), nullptr, nullptr, nullptr};
    const int targetPitches[] = {canvas.Pitch(), 0, 0, 0};
    Check(sws_scale(scaler_.get(), planes, pitches, 0, sourceHeight, target, targetPitches), file_, "sws_scale");
  }

 private:
  int width_;
  int height_;
  std::filesystem::path file_;
  ScalerHandle scaler_;
  int scalerWidth_ = 0;
  int scalerHeight_ = 0;
};

// A row that needs review is red whatever its kind, so the test comes before the switch. Scenes
// found in one clip only, on either side, share the skip colour.
unsigned BandColour(const AlignmentRow& row) {
  if (NeedsReview(row)) return SheetReviewColour;
  switch (row.kind) {
    case RowKind::Match: return SheetMatchColour;
    case RowKind::MergeFirst:
    case RowKind::MergeSecond: return SheetMergeColour;
    case RowKind::FirstOnly:
    case RowKind::SecondOnly: break;
  }
  return SheetSkipColour;
}

// Returns the bytes of a complete PNG file. The encoder codes each picture by itself, so one frame
// sent gives one packet, and that packet is the file.
std::string EncodePng(const Canvas& canvas, const std::filesystem::path& file) {
  const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (png == nullptr) throw std::runtime_error("Cannot make the contact sheet: libavcodec has no PNG encoder.");
  CodecContextHandle encoder(avcodec_alloc_context3(png));
  FrameHandle picture(av_frame_alloc());
  PacketHandle packet(av_packet_alloc());
  if (!encoder || !picture || !packet) throw std::bad_alloc();
  encoder->width = canvas.Width();
  encoder->height = canvas.Height();
  encoder->pix_fmt = AV_PIX_FMT_RGB24;
  // The encoder wants a time base before it opens; for a single still picture its value has no
  // effect on the image.
  encoder->time_base = AVRational{1, 25};
  Check(avcodec_open2(encoder.get(), png, nullptr), file, "avcodec_open2");
  picture->format = AV_PIX_FMT_RGB24;
  picture->width = canvas.Width();
  picture->height = canvas.Height();
  // Needs the format, width and height set above, from which it works out the buffer and its
  // linesize.
  Check(av_frame_get_buffer(picture.get(), 0), file, "av_frame_get_buffer");
  for (int y = 0; y < canvas.Height(); ++y) {
    // Copied row by row because the frame's linesize may include alignment padding, while the
    // canvas has none.
    std::copy_n(canvas.Data() + static_cast<std::ptrdiff_t>(y) * canvas.Pitch(), canvas.Pitch(),
                picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0]);
  }
  Check(avcodec_send_frame(encoder.get(), picture.get()), file, "avcodec_send_frame");
  Check(avcodec_receive_packet(encoder.get(), packet.get()), file, "avcodec_receive_packet");
  // The string takes its own copy of the bytes, as the packet is released on return.
  return {reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size)};
}

}  // namespace

SheetLayout SheetLayoutFor(std::size_t rows, int sampleWidth, int sampleHeight) {
  SheetLayout layout;
  layout.sampleWidth = sampleWidth;
  layout.sampleHeight = sampleHeight;
  layout.cellWidth = 2 * sampleWidth + 3 * SheetGap;
  layout.cellHeight = sampleHeight + SheetBand + 2 * SheetGap;
  layout.columns = static_cast<int>(std::clamp<std::size_t>(rows, 1, SheetColumns));
  layout.lines = static_cast<int>(std::max<std::size_t>(1, (rows + SheetColumns - 1) / SheetColumns));
  layout.width = layout.columns * layout.cellWidth + SheetGap;
  layout.height = SheetHeader + layout.lines * layout.cellHeight + SheetGap;
  return layout;
}

namespace {

class DrawnContactSheet final : public ContactSheet {
 public:
  // The scaler is given the member file_, since the parameter has been moved from by then. This
  // relies on file_ being declared before scaler_.
  DrawnContactSheet(std::filesystem::path file, const Alignment& summary, SheetLayout layout)
      : file_(std::move(file)),
        summary_(summary),
        layout_(layout),
        canvas_(layout.width, layout.height),
        scaler_(layout.sampleWidth, layout.sampleHeight, file_) {}

  // Takes the second of each side's four samples. Frame 13 has 13 % 4 = 1, belongs to row 13 / 8 =
  // 1, and with 13 % 8 = 5 lies on the second side, so it is wanted if that row has a second
  // scene.
  bool Wants(int n) const override {
    if (n < 0 || n % SamplesPerSide != 1) return false;
    const auto row = static_cast<std::size_t>(n / FramesPerPair);
    if (row >= summary_.rows.size()) return false;
    const AlignedPair& pair = summary_.rows[row].pair;
    return n % FramesPerPair < SamplesPerSide ? pair.hasFirst : pair.hasSecond;
  }

  void Take(int n, const VideoFrame& frame) override {
    if (!Wants(n)) return;
    const int k = n / FramesPerPair;
    const int side = n % FramesPerPair < SamplesPerSide ? 0 : 1;
    const int x = SheetGap + (k % SheetColumns) * layout_.cellWidth + SheetGap + side * (layout_.sampleWidth + SheetGap);
    const int y = SheetHeader + SheetGap + (k / SheetColumns) * layout_.cellHeight + SheetGap;
    scaler_.Draw(frame, canvas_, x, y);
  }

  void Finish(std::span<const RowPictureCheck> checks, const SheetLabels& labels) override {
    DrawHeader(labels);
    for (std::size_t k = 0; k < summary_.rows.size(); ++k) {
      const AlignmentRow& row = summary_.rows[k];
      const int x = SheetGap + static_cast<int>(k % SheetColumns) * layout_.cellWidth;
      const int y = SheetHeader + SheetGap + static_cast<int>(k / SheetColumns) * layout_.cellHeight;
      const std::array<bool, 2> present = {row.pair.hasFirst, row.pair.hasSecond};
      for (int side = 0; side < 2; ++side) {
        if (present[static_cast<std::size_t>(side)]) continue;
        canvas_.Fill(x + SheetGap + side * (layout_.sampleWidth + SheetGap), y + SheetGap, layout_.sampleWidth,
                     layout_.sampleHeight, SheetAbsentColour);
      }
      const bool marked = k < checks.size() && checks[k].mark != PictureMark::None;
      const int bandY = y + SheetGap + layout_.sampleHeight;
      canvas_.Fill(x + SheetGap, bandY, layout_.cellWidth - 2 * SheetGap, SheetBand,
                   marked ? SheetReviewColour : BandColour(row));
      const std::string time = k < labels.rowTimes.size() ? labels.rowTimes[k] : std::string();
      canvas_.Text(x + SheetGap + 3, bandY + (SheetBand - 5 * GlyphScale) / 2,
                   std::to_string(k) + " " + std::string(RowKindName(row.kind)) + (time.empty() ? "" : "  " + time),
                   x + layout_.cellWidth - SheetGap);
    }
    // Each page repeats the header over its lines of cells.
    const std::vector<std::string> pages = SheetPageNames(file_.string(), summary_.rows.size());
    for (std::size_t page = 0; page < pages.size(); ++page) {
      if (pages.size() == 1) {
        WriteWholeFile(file_.string(), EncodePng(canvas_, file_));
        break;
      }
      const auto first = static_cast<int>(page * SheetLinesPerPage);
      const int lines = std::min(static_cast<int>(SheetLinesPerPage), layout_.lines - first);
      Canvas sheet(layout_.width, SheetHeader + lines * layout_.cellHeight + SheetGap);
      CopyRows(0, SheetHeader, 0, sheet);
      CopyRows(SheetHeader + first * layout_.cellHeight, lines * layout_.cellHeight + SheetGap, SheetHeader, sheet);
      sheet.Text(layout_.width - SheetGap - 3 - 14 * 4 * GlyphScale, SheetGap + SheetHeaderLine +
                     (SheetHeaderLine - 5 * GlyphScale) / 2,
                 "page " + std::to_string(page + 1) + " of " + std::to_string(pages.size()), layout_.width - SheetGap,
                 HeaderInk);
      WriteWholeFile(pages[page], EncodePng(sheet, pages[page]));
    }
  }

 private:
  // `count` rows of the whole sheet from `from` into `page` at `to`.
  void CopyRows(int from, int count, int to, Canvas& page) {
    for (int row = 0; row < count && from + row < canvas_.Height() && to + row < page.Height(); ++row)
      std::copy_n(canvas_.At(0, from + row), canvas_.Pitch(), page.At(0, to + row));
  }

  // The clips' names, then a swatch and a word for each band colour.
  void DrawHeader(const SheetLabels& labels) {
    const int textY = SheetGap + (SheetHeaderLine - 5 * GlyphScale) / 2;
    const int right = layout_.width - SheetGap;
    int x = canvas_.Text(SheetGap + 3, textY, "first: " + labels.firstClip, right, HeaderInk);
    canvas_.Text(std::max(x + 6 * GlyphScale, layout_.width / 2), textY, "second: " + labels.secondClip, right,
                 HeaderInk);
    x = SheetGap + 3;
    const int legendY = SheetGap + SheetHeaderLine;
    for (const auto& [colour, word] : {std::pair{SheetMatchColour, "match"}, std::pair{SheetMergeColour, "merge"},
                                       std::pair{SheetSkipColour, "one clip only"},
                                       std::pair{SheetReviewColour, "review"}}) {
      canvas_.Fill(x, legendY + 2, SheetHeaderLine - 4, SheetHeaderLine - 4, colour);
      x = canvas_.Text(x + SheetHeaderLine, legendY + (SheetHeaderLine - 5 * GlyphScale) / 2, word, right, HeaderInk);
      x += 4 * GlyphScale;
    }
  }

  std::filesystem::path file_;
  // Held by reference, hence the rule that the rows outlive the sheet.
  const Alignment& summary_;
  SheetLayout layout_;
  Canvas canvas_;
  SampleScaler scaler_;
};

}  // namespace

std::unique_ptr<ContactSheet> NewContactSheet(const std::filesystem::path& file, const Alignment& summary,
                                              const VideoInfo& comparison, double pixelAspect) {
  // Zero, negative, infinite and NaN aspects count as square pixels; NaN fails the first
  // comparison.
  const double aspect = pixelAspect > 0 && std::isfinite(pixelAspect) ? pixelAspect : 1.0;
  // The width is stretched to display shape before the sample size is derived: 720 pixels at 16/15
  // count as 768. The clamp keeps the result at least 1 and within int.
  const ThumbnailSize sample =
      ThumbnailSizeFor(static_cast<int>(std::clamp(std::lround(comparison.width * aspect), 1L, 1L << 20)),
                       comparison.height, SheetSampleWidth);
  const SheetLayout layout = SheetLayoutFor(summary.rows.size(), sample.width, sample.height);
  // The limit is 2^28 pixels, about 805 MB at three bytes each. It is tested before the canvas is
  // allocated, with the product taken in 64 bits.
  if (static_cast<std::int64_t>(layout.height) * layout.width > (std::int64_t{1} << 28))
    throw std::runtime_error("The contact sheet \"" + file.string() + "\" would be too large for " +
                             std::to_string(summary.rows.size()) + " rows.");
  return std::make_unique<DrawnContactSheet>(file, summary, layout);
}

void WriteContactSheet(const std::filesystem::path& file, const Alignment& summary, const PClip& comparison,
                       IScriptEnvironment& env, double pixelAspect, const SheetLabels& labels) {
  const std::unique_ptr<ContactSheet> sheet = NewContactSheet(file, summary, comparison->GetVideoInfo(), pixelAspect);
  ServedFrameSink* const sinks[] = {sheet.get()};
  PassComparisonFrames(comparison, env, sinks, nullptr);
  sheet->Finish({}, labels);
}

}  // namespace cutweave
