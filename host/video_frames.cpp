// Plane layout and allocation of the runtime's frames.
#include "host/video_frames.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "host/live_counts.h"

namespace cutweave {
namespace {

// Pitches and offsets are ints in the frame, so no frame may reach 2 GiB.
constexpr std::int64_t kMaxFrameBytes = INT_MAX;
constexpr int kMaxAlign = 4096;

// How a pixel type lays out its planes.
struct PixelLayout {
  int bytesPerPixel = 0;  // of the luma or packed plane
  bool hasChroma = false;  // two 4:2:0 chroma planes after luma
  bool vBeforeU = false;  // YV12 stores V before U; I420 the other way round
};

bool LayoutOf(int pixelType, PixelLayout& layout) {
  switch (pixelType) {
    case VideoInfo::CS_YV12: layout = {1, true, true}; return true;
    case VideoInfo::CS_I420: layout = {1, true, false}; return true;
    case VideoInfo::CS_YUY2: layout = {2, false, false}; return true;
    case VideoInfo::CS_BGR24: layout = {3, false, false}; return true;
    case VideoInfo::CS_BGR32: layout = {4, false, false}; return true;
    default: return false;
  }
}

int EffectiveAlign(int align) { return align <= FRAME_ALIGN ? FRAME_ALIGN : align; }

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

std::int64_t RoundUp(std::int64_t value, int align) { return (value + align - 1) / align * align; }

// Geometry of one plane before memory is attached.
struct PlaneShape {
  std::int64_t rowSize = 0;
  std::int64_t height = 0;
  std::int64_t pitch = 0;
  std::int64_t Bytes() const { return pitch * height; }
};

struct FrameShape {
  PlaneShape luma, chroma;
  bool hasChroma = false;
  bool vBeforeU = false;
  std::int64_t Bytes() const { return luma.Bytes() + (hasChroma ? 2 * chroma.Bytes() : 0); }
};

// Widths and heights are positive ints here, so row sizes and pitches fit 64
// bits; whole plane sizes may not (see FitsFrameLimit).
FrameShape ShapeOf(const VideoInfo& vi, int align) {
  PixelLayout layout;
  LayoutOf(vi.pixel_type, layout);
  const int rowAlign = EffectiveAlign(align);
  FrameShape shape;
  shape.luma.rowSize = std::int64_t{vi.width} * layout.bytesPerPixel;
  shape.luma.height = vi.height;
  shape.luma.pitch = RoundUp(shape.luma.rowSize, rowAlign);
  shape.hasChroma = layout.hasChroma;
  shape.vBeforeU = layout.vBeforeU;
  if (layout.hasChroma) {
    shape.chroma.rowSize = vi.width / 2;
    shape.chroma.height = vi.height / 2;
    shape.chroma.pitch = RoundUp(shape.chroma.rowSize, rowAlign);
  }
  return shape;
}

// Tested by division, as pitch times height of a huge frame overflows 64 bits;
// the chroma planes are smaller than the luma, so the sum cannot overflow.
bool FitsFrameLimit(const FrameShape& shape) {
  if (shape.luma.pitch > kMaxFrameBytes / shape.luma.height) return false;
  return shape.Bytes() <= kMaxFrameBytes;
}

// A frame whose planes live in one zeroed, aligned block it owns.
class HostVideoFrame final : public VideoFrame {
 public:
  static HostVideoFrame* Create(const FrameShape& shape, int align) {
    const auto bytes = static_cast<std::size_t>(shape.Bytes());
    const std::align_val_t alignment{static_cast<std::size_t>(align)};
    auto* memory = static_cast<BYTE*>(::operator new(bytes, alignment));
    std::memset(memory, 0, bytes);
    try {
      return new HostVideoFrame(Layout(shape, memory).planes, memory, alignment);
    } catch (...) {
      ::operator delete(memory, alignment);
      throw;
    }
  }

  ~HostVideoFrame() override { ::operator delete(memory, alignment); }

 private:
  HostVideoFrame(const Plane (&layout)[3], BYTE* block, std::align_val_t blockAlignment)
      : VideoFrame(layout), memory(block), alignment(blockAlignment) {}

  static Plane PlaneAt(const PlaneShape& plane, BYTE* data) {
    return {data, static_cast<int>(plane.pitch), static_cast<int>(plane.rowSize), static_cast<int>(plane.height)};
  }

  struct Planes {
    Plane planes[3];
  };
  static Planes Layout(const FrameShape& shape, BYTE* memory) {
    Planes result;
    result.planes[0] = PlaneAt(shape.luma, memory);
    if (shape.hasChroma) {
      BYTE* afterLuma = memory + shape.luma.Bytes();
      BYTE* afterFirstChroma = afterLuma + shape.chroma.Bytes();
      result.planes[1] = PlaneAt(shape.chroma, shape.vBeforeU ? afterFirstChroma : afterLuma);
      result.planes[2] = PlaneAt(shape.chroma, shape.vBeforeU ? afterLuma : afterFirstChroma);
    }
    return result;
  }

  BYTE* memory;
  std::align_val_t alignment;
  LiveFrameCounter counter;
};

}  // namespace

std::string PixelTypeName(int pixel_type) {
  switch (pixel_type) {
    case VideoInfo::CS_YV12: return "YV12";
    case VideoInfo::CS_I420: return "I420";
    case VideoInfo::CS_YUY2: return "YUY2";
    case VideoInfo::CS_BGR24: return "RGB24";
    case VideoInfo::CS_BGR32: return "RGB32";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(pixel_type));
      return text;
    }
  }
}

std::string FrameFormatProblem(const VideoInfo& vi, int align) {
  PixelLayout layout;
  if (!LayoutOf(vi.pixel_type, layout))
    return "Frames of pixel type " + PixelTypeName(vi.pixel_type) + " are not supported.";
  if (vi.width < 1 || vi.height < 1)
    return "A frame of " + std::to_string(vi.width) + " x " + std::to_string(vi.height) + " pixels has no picture.";
  if (align > FRAME_ALIGN && (!IsPowerOfTwo(align) || align > kMaxAlign))
    return "A frame alignment of " + std::to_string(align) + " bytes is not a power of two up to 4096.";
  if (!FitsFrameLimit(ShapeOf(vi, align)))
    return "A " + PixelTypeName(vi.pixel_type) + " frame of " + std::to_string(vi.width) + " x " +
           std::to_string(vi.height) + " pixels would need 2 GiB or more.";
  return {};
}

PVideoFrame MakeVideoFrame(const VideoInfo& vi, int align) {
  if (auto problem = FrameFormatProblem(vi, align); !problem.empty()) throw std::invalid_argument(problem);
  return PVideoFrame(HostVideoFrame::Create(ShapeOf(vi, align), EffectiveAlign(align)));
}

}  // namespace cutweave
