// Plane layout of the runtime's frames, and the pool that allocates and recycles them.
#include "host/video_frames.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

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

}  // namespace

// Geometry of one plane before memory is attached.
struct PlaneShape {
  std::int64_t rowSize = 0;
  std::int64_t height = 0;
  std::int64_t pitch = 0;
  std::int64_t Bytes() const { return pitch * height; }
  auto Key() const { return std::tuple(rowSize, height, pitch); }
};

// The geometry of a whole frame and the alignment of its block: frames of one
// shape are interchangeable, so the pool hands them out by shape.
struct FrameShape {
  PlaneShape luma, chroma;
  bool hasChroma = false;
  bool vBeforeU = false;
  int align = FRAME_ALIGN;
  std::int64_t Bytes() const { return luma.Bytes() + (hasChroma ? 2 * chroma.Bytes() : 0); }
  friend bool operator<(const FrameShape& a, const FrameShape& b) {
    return std::tuple(a.luma.Key(), a.chroma.Key(), a.hasChroma, a.vBeforeU, a.align) <
           std::tuple(b.luma.Key(), b.chroma.Key(), b.hasChroma, b.vBeforeU, b.align);
  }
};

namespace {

// Widths and heights are positive ints here, so row sizes and pitches fit 64
// bits; whole plane sizes may not (see FitsFrameLimit).
FrameShape ShapeOf(const VideoInfo& vi, int align) {
  PixelLayout layout;
  LayoutOf(vi.pixel_type, layout);
  FrameShape shape;
  shape.align = EffectiveAlign(align);
  shape.luma.rowSize = std::int64_t{vi.width} * layout.bytesPerPixel;
  shape.luma.height = vi.height;
  shape.luma.pitch = RoundUp(shape.luma.rowSize, shape.align);
  shape.hasChroma = layout.hasChroma;
  shape.vBeforeU = layout.vBeforeU;
  if (layout.hasChroma) {
    shape.chroma.rowSize = vi.width / 2;
    shape.chroma.height = vi.height / 2;
    shape.chroma.pitch = RoundUp(shape.chroma.rowSize, shape.align);
  }
  return shape;
}

// Tested by division, as pitch times height of a huge frame overflows 64 bits;
// the chroma planes are smaller than the luma, so the sum cannot overflow.
bool FitsFrameLimit(const FrameShape& shape) {
  if (shape.luma.pitch > kMaxFrameBytes / shape.luma.height) return false;
  return shape.Bytes() <= kMaxFrameBytes;
}

}  // namespace

// Every frame of the runtime with its buffer and memory. A frame whose count
// is 0 is free: no reference can reach it, so under the lock it can be handed
// out again. Its buffer's count may then read 1 or 0 (the frame's own inline
// Release lowers it only when it sees the last reference go, which two
// threads releasing at once may both miss), so it is set afresh on reuse.
class FramePool {
 public:
  static FramePool& Instance() {
    static FramePool pool;
    return pool;
  }

  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  // Frames still held when the process ends are left alone: whoever holds
  // them may still release them.
  ~FramePool() {
    for (auto& [shape, frames] : frames_) {
      for (auto& entry : frames) {
        if (Count(*entry.frame) == 0) Free(entry);
      }
    }
  }

  PVideoFrame Take(const FrameShape& shape) {
    std::lock_guard lock(mutex_);
    std::vector<Entry>& sameShape = frames_[shape];
    for (Entry& entry : sameShape) {
      if (Count(*entry.frame) != 0) continue;
      std::atomic_ref(entry.frame->vfb->refcount).store(1, std::memory_order_relaxed);
      std::memset(entry.memory, 0, static_cast<std::size_t>(shape.Bytes()));
      return PVideoFrame(entry.frame);
    }
    sameShape.reserve(sameShape.size() + 1);  // the one allocation that may fail after the frame's own
    sameShape.push_back(Make(shape));
    return PVideoFrame(sameShape.back().frame);
  }

  long InUse() {
    std::lock_guard lock(mutex_);
    long inUse = 0;
    for (const auto& [shape, frames] : frames_) {
      for (const Entry& entry : frames) inUse += Count(*entry.frame) != 0 ? 1 : 0;
    }
    return inUse;
  }

  // A frame of the shape of `frame`, which this pool made, with its bytes.
  PVideoFrame Copy(const VideoFrame& frame) {
    std::optional<FrameShape> shape;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [candidate, frames] : frames_) {
        for (const Entry& entry : frames) {
          if (entry.frame == &frame) shape = candidate;
        }
      }
    }
    if (!shape) throw std::invalid_argument("The frame to copy was not made by this host.");
    PVideoFrame copy = Take(*shape);
    std::memcpy(copy->GetWritePtr(), frame.GetReadPtr(), static_cast<std::size_t>(shape->Bytes()));
    return copy;
  }

 private:
  struct Entry {
    BYTE* memory;
    std::align_val_t alignment;
    VideoFrameBuffer* buffer;
    VideoFrame* frame;
  };

  static int Count(const VideoFrame& frame) {
    return std::atomic_ref(const_cast<int&>(frame.refcount)).load(std::memory_order_acquire);
  }

  // A zeroed block for the frame; the buffer is used by its one frame.
  static Entry Make(const FrameShape& shape) {
    const auto bytes = static_cast<std::size_t>(shape.Bytes());
    const std::align_val_t alignment{static_cast<std::size_t>(shape.align)};
    std::unique_ptr<BYTE, BlockDeleter> memory(static_cast<BYTE*>(::operator new(bytes, alignment)), {alignment});
    std::memset(memory.get(), 0, bytes);
    std::unique_ptr<VideoFrameBuffer, BufferDeleter> buffer(new VideoFrameBuffer(memory.get(), static_cast<int>(bytes)));
    buffer->refcount = 1;
    const auto lumaBytes = static_cast<int>(shape.luma.Bytes());
    const auto chromaBytes = static_cast<int>(shape.chroma.Bytes());
    const int firstChroma = lumaBytes;
    const int secondChroma = lumaBytes + chromaBytes;
    const int offsetU = !shape.hasChroma ? 0 : shape.vBeforeU ? secondChroma : firstChroma;
    const int offsetV = !shape.hasChroma ? 0 : shape.vBeforeU ? firstChroma : secondChroma;
    auto* frame = new VideoFrame(buffer.get(), 0, static_cast<int>(shape.luma.pitch), static_cast<int>(shape.luma.rowSize),
                                 static_cast<int>(shape.luma.height), offsetU, offsetV,
                                 static_cast<int>(shape.chroma.pitch));
    return {memory.release(), alignment, buffer.release(), frame};
  }

  static void Free(const Entry& entry) {
    delete entry.frame;
    delete entry.buffer;
    ::operator delete(entry.memory, entry.alignment);
  }

  struct BlockDeleter {
    std::align_val_t alignment;
    void operator()(BYTE* memory) const { ::operator delete(memory, alignment); }
  };
  struct BufferDeleter {
    void operator()(VideoFrameBuffer* buffer) const { delete buffer; }
  };

  std::mutex mutex_;
  std::map<FrameShape, std::vector<Entry>> frames_;
};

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
  return FramePool::Instance().Take(ShapeOf(vi, align));
}

PVideoFrame CopyVideoFrame(const VideoFrame& frame) { return FramePool::Instance().Copy(frame); }

long FramesInUse() { return FramePool::Instance().InUse(); }

}  // namespace cutweave
