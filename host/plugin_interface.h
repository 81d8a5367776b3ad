// The frame server's 2.5 plug-in interface at its binary shape: clips, frames, values and the script environment.
//
// The real hosts (AviSynth 2.5/2.6, AviSynth+ on Windows and Linux) and a
// module built against this header share these objects in memory and call
// each other's virtual functions, so every size, field offset, virtual slot
// and calling convention below is the host's; host/plugin_interface_layout.h
// proves them in every build. The declarations live at global scope under the
// host's names because the module and the host match exceptions by type name
// (AvisynthError, IScriptEnvironment::NotFound).
//
// Everything here is inline, so a module needs no symbol of the host: the
// host reaches the module through its C-linkage entry and the module reaches
// the host through IScriptEnvironment. Frames are the host's: a module never
// creates or deletes one.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

// 32-bit Windows hosts call methods as stdcall and callbacks as cdecl; every
// other target has one convention, so the markers vanish there. Destructors
// carry no marker: hosts declare theirs plain, so a GCC-built host calls them
// with `this` in a register, and the MSVC ABI ignores a convention written on
// a destructor.
#if defined(_WIN32) && !defined(_WIN64)
#define CUTWEAVE_STDCALL __stdcall
#define CUTWEAVE_CDECL __cdecl
#else
#define CUTWEAVE_STDCALL
#define CUTWEAVE_CDECL
#endif

// A GCC-built module for hosts built with MSVC (the usual Windows releases)
// defines CUTWEAVE_MSVC_HOST_ABI and gets the interface as the MSVC ABI lays
// it out: one destructor slot per class, where GCC gives two (the clip's is
// the scalar deleting destructor, which takes a flags argument); a result
// returned through memory with its address after `this`, where GCC puts it
// before; and a value argument of a class passed as MSVC passes it, the
// callee destroying it. Declared here in GCC's terms, each such slot has the
// form a GCC-built caller or callee must take to meet it.
#if defined(CUTWEAVE_MSVC_HOST_ABI) && defined(_WIN32) && !defined(_MSC_VER)
#define CUTWEAVE_MSVC_LAYOUT 1
#else
#define CUTWEAVE_MSVC_LAYOUT 0
#endif

#if defined(__GNUC__)
#define CUTWEAVE_NOINLINE __attribute__((noinline))
#define CUTWEAVE_PRINTF_FORMAT(formatIndex, firstIndex) __attribute__((format(printf, formatIndex, firstIndex)))
#else
#define CUTWEAVE_NOINLINE __declspec(noinline)
#define CUTWEAVE_PRINTF_FORMAT(formatIndex, firstIndex)
#endif

namespace cutweave {
class FramePool;
struct InterfaceLayout;
class CalleeArgument;

// Storage for a result that a callee of the MSVC layout constructs in place.
template <class T>
class ReturnSlot {
 public:
  ReturnSlot() = default;
  ReturnSlot(const ReturnSlot&) = delete;
  ReturnSlot& operator=(const ReturnSlot&) = delete;

  T* Address() { return reinterpret_cast<T*>(storage_); }
  // The result the callee constructed, moved out; only once, and only after
  // the call returned.
  T Take() {
    T* built = std::launder(Address());
    T result(std::move(*built));
    std::destroy_at(built);
    return result;
  }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

// The bytes of an AVSValue or a PVideoFrame that MSVC passes by value on
// 32-bit Windows: a copy in the argument area, which the callee destroys.
struct PassedValue {
  short type;
  short array_size;
  void* payload;
};
struct PassedFrame {
  void* frame;
};
}  // namespace cutweave

using BYTE = unsigned char;

// The interface version of the 2.5 header, which CheckVersion compares with.
inline constexpr int AVISYNTH_INTERFACE_VERSION = 3;

// The row alignment NewVideoFrame gives when asked for less.
inline constexpr int FRAME_ALIGN = 16;

class IClip;
class IScriptEnvironment;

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

// Cache hints a host passes to SetCacheHints.
enum { CACHE_NOTHING = 0, CACHE_RANGE = 1 };

// Frame size, rate, colour format, audio format and field order of a clip.
// A plain struct of the same 48 bytes on every target.
struct VideoInfo {
  int width = 0;
  int height = 0;
  unsigned fps_numerator = 0;
  unsigned fps_denominator = 1;
  int num_frames = 0;

  // Colour format bits of `pixel_type`, read as int (CS_YV12 is negative);
  // a format is tested by its whole mask.
  enum : int {
    CS_BGR = 1 << 28,
    CS_YUV = 1 << 29,
    CS_INTERLEAVED = 1 << 30,
    CS_PLANAR = static_cast<int>(0x80000000u),  // bit 31
    CS_UNKNOWN = 0,
    CS_BGR24 = 1 << 0 | CS_BGR | CS_INTERLEAVED,
    CS_BGR32 = 1 << 1 | CS_BGR | CS_INTERLEAVED,
    CS_YUY2 = 1 << 2 | CS_YUV | CS_INTERLEAVED,
    CS_YV12 = 1 << 3 | CS_YUV | CS_PLANAR,  // 0xA0000008
    CS_I420 = 1 << 4 | CS_YUV | CS_PLANAR,  // 0xA0000010
    CS_IYUV = CS_I420,
  };
  int pixel_type = CS_UNKNOWN;

  // Audio sample formats of `sample_type`.
  enum : int {
    SAMPLE_INT8 = 1 << 0,
    SAMPLE_INT16 = 1 << 1,
    SAMPLE_INT24 = 1 << 2,
    SAMPLE_INT32 = 1 << 3,
    SAMPLE_FLOAT = 1 << 4,
  };
  int audio_samples_per_second = 0;  // 0 means no audio
  int sample_type = 0;
  std::int64_t num_audio_samples = 0;
  int nchannels = 0;

  // Field bits of `image_type`.
  enum : int { IT_BFF = 1 << 0, IT_TFF = 1 << 1, IT_FIELDBASED = 1 << 2 };
  int image_type = 0;

  bool HasVideo() const { return width != 0; }
  bool HasAudio() const { return audio_samples_per_second != 0; }
  bool IsColorSpace(int c) const { return (pixel_type & c) == c; }
  bool IsRGB() const { return (pixel_type & CS_BGR) != 0; }
  bool IsRGB24() const { return IsColorSpace(CS_BGR24); }
  bool IsRGB32() const { return IsColorSpace(CS_BGR32); }
  bool IsYUV() const { return (pixel_type & CS_YUV) != 0; }
  bool IsYUY2() const { return IsColorSpace(CS_YUY2); }
  // True for YV12 and for I420: both share the planar 4:2:0 layout.
  bool IsYV12() const { return IsColorSpace(CS_YV12) || IsColorSpace(CS_I420); }
  bool IsPlanar() const { return (pixel_type & CS_PLANAR) != 0; }
  bool IsFieldBased() const { return (image_type & IT_FIELDBASED) != 0; }
  bool IsBFF() const { return (image_type & IT_BFF) != 0; }
  bool IsTFF() const { return (image_type & IT_TFF) != 0; }

  // Bytes of one audio sample of one channel (0 for an unknown format).
  int BytesPerChannelSample() const {
    switch (sample_type) {
      case SAMPLE_INT8: return 1;
      case SAMPLE_INT16: return 2;
      case SAMPLE_INT24: return 3;
      case SAMPLE_INT32:
      case SAMPLE_FLOAT: return 4;
      default: return 0;
    }
  }
  // Bytes of one audio sample over all channels.
  int BytesPerAudioSample() const { return nchannels * BytesPerChannelSample(); }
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

// A clip: the host's unit of video. Always created with new; the last PClip
// released deletes it through the virtual destructor, which comes last.
class IClip {
 public:
  IClip() = default;
  IClip(const IClip&) = delete;
  IClip& operator=(const IClip&) = delete;

  // The interface version the clip is written against: 2, as this project's
  // clips have always said. Hosts treat 2 and 3 alike as 2.5 clips.
  virtual int CUTWEAVE_STDCALL GetVersion() { return 2; }
#if CUTWEAVE_MSVC_LAYOUT
  // Constructs frame n at `result` and gives `result`.
  virtual PVideoFrame* CUTWEAVE_STDCALL GetFrameInto(PVideoFrame* result, int n, IScriptEnvironment* env) = 0;
#else
  // Frame n; a clip decides itself what it gives for n outside [0, num_frames).
  virtual PVideoFrame CUTWEAVE_STDCALL GetFrame(int n, IScriptEnvironment* env) = 0;
#endif
  // True when frame n's first field is the top field.
  virtual bool CUTWEAVE_STDCALL GetParity(int n) = 0;
  // Writes `count` samples from sample `start` into `buf`.
  virtual void CUTWEAVE_STDCALL GetAudio(void* buf, std::int64_t start, std::int64_t count, IScriptEnvironment* env) = 0;
  // Advice on caching; a clip may ignore it.
  virtual void CUTWEAVE_STDCALL SetCacheHints(int cachehints, int frame_range) = 0;
  // The clip's properties, valid as long as the clip.
  virtual const VideoInfo& CUTWEAVE_STDCALL GetVideoInfo() = 0;
#if CUTWEAVE_MSVC_LAYOUT
  // The scalar deleting destructor: destroys the clip, and frees it when
  // bit 0 of `flags` is set. A member function without a marker is thiscall
  // in GCC's 32-bit Windows code, as this slot is under MSVC.
  virtual void DeleteScalar(unsigned flags) = 0;

  // Frame n, through the slot above.
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) {
    cutweave::ReturnSlot<PVideoFrame> slot;
    GetFrameInto(slot.Address(), n, env);
    return slot.Take();
  }

 protected:
  ~IClip() = default;
#else
  virtual ~IClip() = default;
#endif

 private:
  friend class PClip;
  friend class AVSValue;
  friend struct cutweave::InterfaceLayout;
  // A 4-byte count, changed by 4-byte atomic operations: the host runs the
  // same operations on the same field.
  void AddRef() { std::atomic_ref(refcnt).fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (std::atomic_ref(refcnt).fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }
  // Kept out of line: inlined, it lets optimisers warn of uses after a
  // deletion that the count rules out.
#if CUTWEAVE_MSVC_LAYOUT
  CUTWEAVE_NOINLINE void Destroy() { DeleteScalar(1); }
#else
  CUTWEAVE_NOINLINE void Destroy() { delete this; }
#endif

  int refcnt = 0;
};

// A counted reference to a clip; copies add a reference, destruction drops one.
class PClip {
 public:
  PClip() = default;
  PClip(IClip* clip) : p(clip) {  // NOLINT: implicit, as the host's
    if (p) p->AddRef();
  }
  PClip(const PClip& other) : PClip(other.p) {}
  PClip(PClip&& other) noexcept : p(other.p) { other.p = nullptr; }
  // By value and swapped, so that assigning a reference to itself keeps its target.
  PClip& operator=(PClip other) noexcept {
    std::swap(p, other.p);
    return *this;
  }
  ~PClip() { Drop(); }

  IClip* operator->() const { return p; }
  IClip& operator*() const { return *p; }
  IClip* get() const { return p; }
  // Gives the reference up without releasing it, for a host that releases
  // it itself; the reference is then null.
  IClip* Detach() noexcept {
    IClip* clip = p;
    p = nullptr;
    return clip;
  }
  explicit operator bool() const { return p != nullptr; }
  bool operator!() const { return p == nullptr; }

 private:
  friend struct cutweave::InterfaceLayout;
  void Drop() {
    if (p) p->Release();
  }

  IClip* p = nullptr;
};

// A script value: a type code, an array size and one payload, 8 bytes on
// 32-bit targets and 16 on 64-bit ones. A clip value holds a counted
// reference; a string or an array only points at storage that someone else
// keeps (the host keeps script strings, SaveString keeps a module's, and an
// array points at its caller's elements). The As... calls never fail: asked
// for a type the value does not hold, they give the default.
class AVSValue {
 public:
  // An undefined value, as a left-out optional argument arrives.
  AVSValue() = default;
  AVSValue(IClip* c) : type('c') {  // NOLINT: implicit, as the host's
    value.clip = c;
    if (c) c->AddRef();
  }
  AVSValue(const PClip& c) : AVSValue(c.get()) {}  // NOLINT
  AVSValue(bool b) : type('b') { value.boolean = b; }  // NOLINT
  AVSValue(int i) : type('i') { value.integer = i; }  // NOLINT
  AVSValue(float f) : type('f') { value.floating_pt = f; }  // NOLINT
  AVSValue(double f) : type('f') { value.floating_pt = static_cast<float>(f); }  // NOLINT
  // A string value pointing at `s`, which must outlive the value.
  AVSValue(const char* s) : type('s') { value.string = s; }  // NOLINT
  // An array of the `size` values at `values`, which must outlive this value.
  AVSValue(const AVSValue* values, int size) : type('a'), array_size(static_cast<short>(size)) { value.array = values; }
  AVSValue(const AVSValue& other) { Assign(other, false); }
  AVSValue& operator=(const AVSValue& other) {
    Assign(other, true);
    return *this;
  }
  ~AVSValue() {
    if (IsClip() && value.clip) value.clip->Release();
  }

  bool Defined() const { return type != 'v'; }
  bool IsClip() const { return type == 'c'; }
  bool IsBool() const { return type == 'b'; }
  bool IsInt() const { return type == 'i'; }
  // Ints count as floats, as in scripts.
  bool IsFloat() const { return type == 'f' || type == 'i'; }
  bool IsString() const { return type == 's'; }
  bool IsArray() const { return type == 'a'; }

  // The clip; a null PClip when the value is no clip.
  PClip AsClip() const { return IsClip() ? PClip(value.clip) : PClip(); }
  bool AsBool(bool def = false) const { return IsBool() ? value.boolean : def; }
  int AsInt(int def = 0) const { return IsInt() ? value.integer : def; }
  // An int converts; `def` for anything else.
  float AsFloat(float def = 0) const {
    if (IsInt()) return static_cast<float>(value.integer);
    return type == 'f' ? value.floating_pt : def;
  }
  // The text, valid as long as its keeper keeps it; `def` when the value is no string.
  const char* AsString(const char* def = nullptr) const { return IsString() ? value.string : def; }

  // Elements of an array; a value that is no array counts as one element.
  int ArraySize() const { return IsArray() ? array_size : 1; }
  // Element `index` of an array (a non-array is its own element 0); an
  // undefined value for an index outside the array.
  const AVSValue& operator[](int index) const {
    if (!IsArray()) return index == 0 ? *this : Undefined();
    return index >= 0 && index < array_size ? value.array[index] : Undefined();
  }

 private:
  friend struct cutweave::InterfaceLayout;
  friend class cutweave::CalleeArgument;
  // A value that takes over the reference `passed` holds.
  static AVSValue Adopt(const cutweave::PassedValue& passed) {
    AVSValue adopted;
    adopted.type = passed.type;
    adopted.array_size = passed.array_size;
    std::memcpy(&adopted.value, &passed.payload, sizeof adopted.value);
    return adopted;
  }
  static const AVSValue& Undefined() {
    static const AVSValue undefined;
    return undefined;
  }
  // The new clip gains its reference before the old one loses its own, so
  // assigning a value to itself keeps the clip; the whole payload is copied,
  // all 8 bytes of it on 64-bit targets.
  void Assign(const AVSValue& other, bool replacing) {
    if (other.IsClip() && other.value.clip) other.value.clip->AddRef();
    if (replacing && IsClip() && value.clip) value.clip->Release();
    type = other.type;
    array_size = other.array_size;
    value = other.value;
  }

  union Payload {
    IClip* clip;
    bool boolean;
    int integer;
    float floating_pt;
    const char* string;
    const AVSValue* array;
  };
  short type = 'v';  // the type's character code: v, c, b, i, f, s or a
  short array_size = 0;
  Payload value{nullptr};
};

// A script error: the host's ThrowError raises it, hosts catch it by type.
// `msg` points into storage of the script environment that raised it.
class AvisynthError {
 public:
  explicit AvisynthError(const char* message) : msg(message) {}
  const char* const msg;
};

namespace cutweave {

// The argument of a script function's callback, as it arrives: an AVSValue
// by value that the caller destroys (GCC), or under the MSVC layout a copy
// the callee destroys, which this then does.
#if !CUTWEAVE_MSVC_LAYOUT
using PassedArgument = AVSValue;
#elif defined(_WIN64)
using PassedArgument = AVSValue*;  // a temporary of the caller's
#else
using PassedArgument = PassedValue;
#endif

class CalleeArgument {
 public:
#if !CUTWEAVE_MSVC_LAYOUT
  explicit CalleeArgument(const PassedArgument& passed) : value_(passed) {}
  const AVSValue& Value() const { return value_; }

 private:
  const AVSValue& value_;
#elif defined(_WIN64)
  explicit CalleeArgument(PassedArgument passed) : passed_(passed) {}
  ~CalleeArgument() { std::destroy_at(passed_); }
  const AVSValue& Value() const { return *passed_; }

 private:
  AVSValue* passed_;
#else
  explicit CalleeArgument(const PassedArgument& passed) : value_(AVSValue::Adopt(passed)) {}
  const AVSValue& Value() const { return value_; }

 private:
  AVSValue value_;
#endif

 public:
  CalleeArgument(const CalleeArgument&) = delete;
  CalleeArgument& operator=(const CalleeArgument&) = delete;
};

#if CUTWEAVE_MSVC_LAYOUT && defined(_WIN64)
using PassedFrameArgument = PVideoFrame*;
#else
using PassedFrameArgument = PassedFrame;
#endif

}  // namespace cutweave

// The host as a plug-in sees it: the destructor, then 24 functions in this
// order, each slot filled whether or not a module uses it.
class IScriptEnvironment {
 public:
  // Thrown by Invoke and GetVar for a name that does not exist.
  class NotFound {};
  // The callback form of a script function: `args` is an array with one
  // element per signature parameter, in signature order.
  // `args` arrives as cutweave::PassedArgument; cutweave::CalleeArgument reads it.
  using ApplyFunc = AVSValue(CUTWEAVE_CDECL*)(cutweave::PassedArgument args, void* user_data, IScriptEnvironment* env);
  // A function AtExit runs when the environment ends.
  using ShutdownFunc = void(CUTWEAVE_CDECL*)(void* user_data, IScriptEnvironment* env);
  // Values of PlanarChromaAlignment's argument.
  enum PlanarChromaAlignmentMode { PlanarChromaAlignmentOff, PlanarChromaAlignmentOn, PlanarChromaAlignmentTest };

#if CUTWEAVE_MSVC_LAYOUT
  // The scalar deleting destructor's one slot; only the host calls it.
  virtual void DeleteScalar(unsigned flags) = 0;
#else
  virtual ~IScriptEnvironment() = default;
#endif

  // The CPU features the host detected.
  virtual long CUTWEAVE_STDCALL GetCPUFlags() = 0;
  // A copy of `s` (its first `length` bytes when length >= 0) that lives as
  // long as the environment.
  virtual char* CUTWEAVE_STDCALL SaveString(const char* s, int length = -1) = 0;
  // A printf-formatted text that lives as long as the environment.
  virtual char* Sprintf(const char* format, ...) CUTWEAVE_PRINTF_FORMAT(2, 3) = 0;
  // As Sprintf with the arguments in a va_list passed as `val`.
  virtual char* CUTWEAVE_STDCALL VSprintf(const char* format, void* val) = 0;
  // Raises AvisynthError with the printf-formatted text; never returns.
  [[noreturn]] virtual void ThrowError(const char* format, ...) CUTWEAVE_PRINTF_FORMAT(2, 3) = 0;
  // Registers script function `name` with parameter signature `params`
  // ("s" string, "c" clip, "i" int, "b" bool, "f" float; "[name]" before a
  // letter makes that parameter optional and nameable).
  virtual void CUTWEAVE_STDCALL AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) = 0;
  // True when a function of that name is registered.
  virtual bool CUTWEAVE_STDCALL FunctionExists(const char* name) = 0;
  // Calls function `name`. `args` holds the arguments (an array, or a single
  // value for one argument); `arg_names`, when not null, names each of them
  // (null for a positional one). Raises NotFound for an unknown function and
  // AvisynthError for a call that does not fit.
#if CUTWEAVE_MSVC_LAYOUT
  // `args` is a copy the host destroys.
  virtual AVSValue* CUTWEAVE_STDCALL InvokeInto(AVSValue* result, const char* name, cutweave::PassedArgument args,
                                                const char* const* arg_names) = 0;
  virtual AVSValue* CUTWEAVE_STDCALL GetVarInto(AVSValue* result, const char* name) = 0;
#else
  virtual AVSValue CUTWEAVE_STDCALL Invoke(const char* name, const AVSValue args, const char* const* arg_names = nullptr) = 0;
  // The value of variable `name`; raises NotFound when there is none.
  virtual AVSValue CUTWEAVE_STDCALL GetVar(const char* name) = 0;
#endif
  // Sets variable `name` in the current or the global scope.
  virtual bool CUTWEAVE_STDCALL SetVar(const char* name, const AVSValue& val) = 0;
  virtual bool CUTWEAVE_STDCALL SetGlobalVar(const char* name, const AVSValue& val) = 0;
  // Opens and closes a variable scope.
  virtual void CUTWEAVE_STDCALL PushContext(int level = 0) = 0;
  virtual void CUTWEAVE_STDCALL PopContext() = 0;
  // A new frame of vi's format and size that only the result refers to, with
  // every row starting on a multiple of `align` (at least FRAME_ALIGN) bytes.
#if CUTWEAVE_MSVC_LAYOUT
  virtual PVideoFrame* CUTWEAVE_STDCALL NewVideoFrameInto(PVideoFrame* result, const VideoInfo& vi, int align) = 0;
  PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) {
    cutweave::ReturnSlot<PVideoFrame> slot;
    NewVideoFrameInto(slot.Address(), vi, align);
    return slot.Take();
  }
#else
  virtual PVideoFrame CUTWEAVE_STDCALL NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) = 0;
#endif
  // Makes *pvf writable, copying it when it is shared; true when it copied.
  virtual bool CUTWEAVE_STDCALL MakeWritable(PVideoFrame* pvf) = 0;
  // Copies `height` rows of `row_size` bytes.
  virtual void CUTWEAVE_STDCALL BitBlt(BYTE* dstp, int dst_pitch, const BYTE* srcp, int src_pitch, int row_size,
                                       int height) = 0;
  // Runs `function` with `user_data` when the environment ends.
  virtual void CUTWEAVE_STDCALL AtExit(ShutdownFunc function, void* user_data) = 0;
  // Raises AvisynthError when the host is older than interface `version`.
  virtual void CUTWEAVE_STDCALL CheckVersion(int version = AVISYNTH_INTERFACE_VERSION) = 0;
  // A frame viewing part of `src`'s buffer.
#if CUTWEAVE_MSVC_LAYOUT
  virtual PVideoFrame* CUTWEAVE_STDCALL SubframeInto(PVideoFrame* result, cutweave::PassedFrameArgument src,
                                                     int rel_offset, int new_pitch, int new_row_size,
                                                     int new_height) = 0;
#else
  virtual PVideoFrame CUTWEAVE_STDCALL Subframe(PVideoFrame src, int rel_offset, int new_pitch, int new_row_size,
                                                int new_height) = 0;
#endif
  virtual int CUTWEAVE_STDCALL SetMemoryMax(int mem) = 0;
  virtual int CUTWEAVE_STDCALL SetWorkingDir(const char* newdir) = 0;
  virtual void* CUTWEAVE_STDCALL ManageCache(int key, void* data) = 0;
  virtual bool CUTWEAVE_STDCALL PlanarChromaAlignment(PlanarChromaAlignmentMode key) = 0;
  // As Subframe, with the chroma planes' offsets and pitch.
#if CUTWEAVE_MSVC_LAYOUT
  virtual PVideoFrame* CUTWEAVE_STDCALL SubframePlanarInto(PVideoFrame* result, cutweave::PassedFrameArgument src,
                                                           int rel_offset, int new_pitch, int new_row_size,
                                                           int new_height, int rel_offsetU, int rel_offsetV,
                                                           int new_pitchUV) = 0;

 protected:
  ~IScriptEnvironment() = default;
#else
  virtual PVideoFrame CUTWEAVE_STDCALL SubframePlanar(PVideoFrame src, int rel_offset, int new_pitch, int new_row_size,
                                                      int new_height, int rel_offsetU, int rel_offsetV,
                                                      int new_pitchUV) = 0;
#endif
};

// Passes `child`'s frames, parity and audio through; the base of filters that
// change some of them. `vi` starts as a copy of the child's VideoInfo. All of
// it lives in the module: the host has no code of it.
class GenericVideoFilter : public IClip {
 public:
  explicit GenericVideoFilter(PClip clip) : child(std::move(clip)), vi(child->GetVideoInfo()) {}

#if CUTWEAVE_MSVC_LAYOUT
  PVideoFrame* CUTWEAVE_STDCALL GetFrameInto(PVideoFrame* result, int n, IScriptEnvironment* env) final {
    return new (result) PVideoFrame(GetFrame(n, env));
  }
  // Frame n, for the slot above: past the interface's slots, so a filter
  // overrides it as it overrides GetFrame in GCC's layout.
  virtual PVideoFrame CUTWEAVE_STDCALL GetFrame(int n, IScriptEnvironment* env) { return child->GetFrame(n, env); }
  // Runs the most derived destructor through the virtual one below.
  void DeleteScalar(unsigned flags) final {
    if ((flags & 1) != 0) {
      delete this;
    } else {
      this->~GenericVideoFilter();
    }
  }
  virtual ~GenericVideoFilter() = default;
#else
  PVideoFrame CUTWEAVE_STDCALL GetFrame(int n, IScriptEnvironment* env) override { return child->GetFrame(n, env); }
#endif
  bool CUTWEAVE_STDCALL GetParity(int n) override { return child->GetParity(n); }
  void CUTWEAVE_STDCALL GetAudio(void* buf, std::int64_t start, std::int64_t count, IScriptEnvironment* env) override {
    child->GetAudio(buf, start, count, env);
  }
  void CUTWEAVE_STDCALL SetCacheHints(int, int) override {}
  const VideoInfo& CUTWEAVE_STDCALL GetVideoInfo() override { return vi; }

 protected:
  PClip child;
  VideoInfo vi;

 private:
  friend struct cutweave::InterfaceLayout;
};

// The callback form of a script function, as the environment names it.
using ApplyFunc = IScriptEnvironment::ApplyFunc;

// The plug-in entry: the host calls it once after loading the module; it
// registers the module's functions and returns a text naming the module.
// On Windows the module's definition file exports it (on 32-bit Windows under
// every name a host looks up); elsewhere it is the one symbol of default
// visibility.
#if defined(_WIN32)
#define CUTWEAVE_PLUGIN_EXPORT
#else
#define CUTWEAVE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
extern "C" CUTWEAVE_PLUGIN_EXPORT const char* CUTWEAVE_STDCALL AvisynthPluginInit2(IScriptEnvironment* env);

#include "host/plugin_interface_layout.h"
