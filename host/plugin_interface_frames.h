// The plug-in interface's frames: the buffer the host owns, a view of planes in
// it, and the counted reference to one.
#pragma once

#include <atomic>
#include <utility>

#include "host/plugin_interface_abi.h"

namespace cutweave {
class FramePool;
struct InterfaceLayout;
}  // namespace cutweave

using BYTE = unsigned char;

// The row alignment NewVideoFrame gives when asked for less.
inline constexpr int FRAME_ALIGN = 16;

// Plane selectors of the VideoFrame accessors; 0 means the luma or packed
// plane. The _ALIGNED forms ask GetRowSize for the row rounded up to 16 bytes.
enum {
  PLANAR_Y = 1 << 0,
  PLANAR_U = 1 << 1,
  PLANAR_V = 1 << 2,
  PLANAR_ALIGNED = 1 << 3,
  PLANAR_Y_ALIGNED = PLANAR_Y | PLANAR_ALIGNED,
  PLANAR_U_ALIGNED = PLANAR_U | PLANAR_ALIGNED,
  PLANAR_V_ALIGNED = PLANAR_V | PLANAR_ALIGNED,
};

// The memory behind one or more frames. The host owns it: its `long` fields
// are 8 bytes on 64-bit Linux and 4 elsewhere, as the host compiles them.
class VideoFrameBuffer {
 public:
  const BYTE* GetReadPtr() const { return data; }
  BYTE* GetWritePtr() {
    ++sequence_number;
    return data;
  }
  int GetDataSize() const { return data_size; }
  long GetSequenceNumber() const { return sequence_number; }
  long GetRefcount() const { return refcount; }

  VideoFrameBuffer(const VideoFrameBuffer&) = delete;
  VideoFrameBuffer& operator=(const VideoFrameBuffer&) = delete;

 private:
  friend class VideoFrame;
  friend class cutweave::FramePool;
  friend struct cutweave::InterfaceLayout;
  VideoFrameBuffer(BYTE* memory, int size) : data(memory), data_size(size) {}
  ~VideoFrameBuffer() = default;

  BYTE* const data;
  const int data_size;
  long sequence_number = 0;  // bumped by every write access
  long refcount = 0;         // the VideoFrames using this buffer
};

// A frame: a view of planes in a VideoFrameBuffer. No vptr, the reference
// count first: the host reads these fields directly. Releasing the last
// reference deletes nothing; the host finds the frame unused and recycles it.
class VideoFrame {
 public:
  // Row distance in bytes.
  int GetPitch(int plane = 0) const { return IsChroma(plane) ? pitchUV : pitch; }
  // Bytes of picture per row; a chroma plane has half the luma's, and none
  // in a packed format. The _ALIGNED selectors round up to 16 bytes where the
  // pitch leaves room.
  int GetRowSize(int plane = 0) const {
    switch (plane) {
      case PLANAR_U:
      case PLANAR_V: return pitchUV != 0 ? row_size >> 1 : 0;
      case PLANAR_U_ALIGNED:
      case PLANAR_V_ALIGNED:
        if (pitchUV == 0) return 0;
        return RoundedRow(row_size >> 1) <= pitchUV ? RoundedRow(row_size >> 1) : row_size >> 1;
      case PLANAR_Y_ALIGNED: return RoundedRow(row_size) <= pitch ? RoundedRow(row_size) : row_size;
      default: return row_size;
    }
  }
  // Number of rows; a chroma plane has half the luma's, and none in a packed format.
  int GetHeight(int plane = 0) const {
    if (!IsChroma(plane)) return height;
    return pitchUV != 0 ? height >> 1 : 0;
  }
  // Offset of the plane's first byte in the buffer.
  int GetOffset(int plane = 0) const { return plane == PLANAR_U ? offsetU : plane == PLANAR_V ? offsetV : offset; }
  // First byte of the plane's first row.
  const BYTE* GetReadPtr(int plane = 0) const { return vfb->GetReadPtr() + GetOffset(plane); }
  // As GetReadPtr, for writing. The luma or packed plane is given only while
  // the frame is writable, and null otherwise; the chroma planes are given
  // unchecked, as the host's own inline code does.
  BYTE* GetWritePtr(int plane = 0) const {
    if (IsChroma(plane)) return vfb->data + GetOffset(plane);
    return IsWritable() ? vfb->GetWritePtr() + offset : nullptr;
  }
  // True while one reference refers to this frame and one frame to its buffer.
  bool IsWritable() const {
    return std::atomic_ref(const_cast<int&>(refcount)).load(std::memory_order_acquire) == 1 &&
           std::atomic_ref(vfb->refcount).load(std::memory_order_acquire) == 1;
  }
  VideoFrameBuffer* GetFrameBuffer() const { return vfb; }

  VideoFrame(const VideoFrame&) = delete;
  VideoFrame& operator=(const VideoFrame&) = delete;

 private:
  friend class PVideoFrame;
  friend class cutweave::FramePool;
  friend struct cutweave::InterfaceLayout;
  VideoFrame(VideoFrameBuffer* buffer, int lumaOffset, int lumaPitch, int rowSize, int rows, int uOffset, int vOffset,
             int chromaPitch)
      : vfb(buffer),
        offset(lumaOffset),
        pitch(lumaPitch),
        row_size(rowSize),
        height(rows),
        offsetU(uOffset),
        offsetV(vOffset),
        pitchUV(chromaPitch) {}
  ~VideoFrame() = default;

  static bool IsChroma(int plane) { return plane == PLANAR_U || plane == PLANAR_V; }
  static int RoundedRow(int bytes) { return (bytes + FRAME_ALIGN - 1) / FRAME_ALIGN * FRAME_ALIGN; }

  void AddRef() { std::atomic_ref(refcount).fetch_add(1, std::memory_order_relaxed); }
  // The buffer loses its user before the frame's count reaches 0, so a host
  // that sees the count at 0 also sees the buffer free.
  void Release() {
    std::atomic_ref count(refcount);
    if (count.load(std::memory_order_acquire) == 1) std::atomic_ref(vfb->refcount).fetch_sub(1, std::memory_order_acq_rel);
    count.fetch_sub(1, std::memory_order_acq_rel);
  }

  int refcount = 0;
  VideoFrameBuffer* const vfb;
  const int offset;
  const int pitch;
  const int row_size;
  const int height;
  const int offsetU;
  const int offsetV;
  const int pitchUV;  // 0 for packed formats, which have no chroma planes
};

// A counted reference to a frame; copies add a reference, destruction drops one.
class PVideoFrame {
 public:
  PVideoFrame() = default;
  PVideoFrame(VideoFrame* frame) : p(frame) {  // NOLINT: implicit, as the host's
    if (p) p->AddRef();
  }
  PVideoFrame(const PVideoFrame& other) : PVideoFrame(other.p) {}
  PVideoFrame(PVideoFrame&& other) noexcept : p(other.p) { other.p = nullptr; }
  // By value and swapped, so that assigning a reference to itself keeps its target.
  PVideoFrame& operator=(PVideoFrame other) noexcept {
    std::swap(p, other.p);
    return *this;
  }
  ~PVideoFrame() { Drop(); }

  VideoFrame* operator->() const { return p; }
  VideoFrame& operator*() const { return *p; }
  VideoFrame* get() const { return p; }
  explicit operator bool() const { return p != nullptr; }
  bool operator!() const { return p == nullptr; }

 private:
  friend struct cutweave::InterfaceLayout;
  void Drop() {
    if (p) p->Release();
  }

  VideoFrame* p = nullptr;
};
