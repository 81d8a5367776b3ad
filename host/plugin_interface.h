// The frame server's plug-in interface (version 2): clips, frames, values and the script environment.
//
// Everything here is inline, so a plug-in module built against this header
// needs no symbol of the host: the host reaches the module through its
// C-linkage entry and the module reaches the host through IScriptEnvironment.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace cutweave {

using BYTE = unsigned char;

// The interface version a clip reports through GetVersion.
inline constexpr int AVISYNTH_INTERFACE_VERSION = 2;

// The row alignment NewVideoFrame gives when asked for less.
inline constexpr int FRAME_ALIGN = 16;

class IClip;
class IScriptEnvironment;
class VideoFrame;

// Plane selectors of the VideoFrame accessors; 0 means the luma or packed plane.
enum { PLANAR_Y = 1 << 0, PLANAR_U = 1 << 1, PLANAR_V = 1 << 2 };

// Frame size, rate, colour format, audio format and field order of a clip.
struct VideoInfo {
  int width = 0;
  int height = 0;
  unsigned fps_numerator = 0;
  unsigned fps_denominator = 1;
  int num_frames = 0;

  // Colour format bits of `pixel_type`; a format is tested by its whole mask.
  enum : int {
    CS_BGR = 1 << 28,
    CS_YUV = 1 << 29,
    CS_INTERLEAVED = 1 << 30,
    CS_PLANAR = INT_MIN,  // bit 31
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

// A frame: up to three planes, each with its first byte, row distance (pitch),
// bytes per row and row count. Only the host creates frames; the last
// PVideoFrame released destroys one through the virtual destructor, so the
// memory goes back to whoever made it.
class VideoFrame {
 public:
  VideoFrame(const VideoFrame&) = delete;
  VideoFrame& operator=(const VideoFrame&) = delete;
  virtual ~VideoFrame() = default;

  // Row distance in bytes; 0 for a plane the format does not have.
  int GetPitch(int plane = 0) const { return planes[Index(plane)].pitch; }
  // Bytes of picture per row, never more than the pitch; 0 for an absent plane.
  int GetRowSize(int plane = 0) const { return planes[Index(plane)].rowSize; }
  // Number of rows; 0 for an absent plane.
  int GetHeight(int plane = 0) const { return planes[Index(plane)].height; }
  // First byte of the plane's first row; null for an absent plane.
  const BYTE* GetReadPtr(int plane = 0) const { return planes[Index(plane)].data; }
  // As GetReadPtr, but null unless this reference is the frame's only one.
  BYTE* GetWritePtr(int plane = 0) const { return IsWritable() ? planes[Index(plane)].data : nullptr; }
  // True while exactly one PVideoFrame refers to the frame.
  bool IsWritable() const { return refcount.load(std::memory_order_acquire) == 1; }

 protected:
  struct Plane {
    BYTE* data = nullptr;
    int pitch = 0;
    int rowSize = 0;
    int height = 0;
  };
  // planes[0] is luma (or the packed plane), planes[1] U, planes[2] V.
  explicit VideoFrame(const Plane (&layout)[3]) : planes{layout[0], layout[1], layout[2]} {}

 private:
  friend class PVideoFrame;
  static int Index(int plane) { return plane == PLANAR_U ? 1 : plane == PLANAR_V ? 2 : 0; }
  void AddRef() { refcount.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  Plane planes[3];
  std::atomic<long> refcount{0};
};

// A counted reference to a frame; copies add a reference, destruction drops one.
class PVideoFrame {
 public:
  PVideoFrame() = default;
  PVideoFrame(VideoFrame* frame) : p(frame) {  // NOLINT: implicit, as the host's
    if (p) p->AddRef();
  }
  PVideoFrame(const PVideoFrame& other) : PVideoFrame(other.p) {}
  PVideoFrame(PVideoFrame&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  PVideoFrame& operator=(PVideoFrame other) noexcept {
    std::swap(p, other.p);
    return *this;
  }
  ~PVideoFrame() {
    if (p) p->Release();
  }

  VideoFrame* operator->() const { return p; }
  VideoFrame& operator*() const { return *p; }
  VideoFrame* get() const { return p; }
  explicit operator bool() const { return p != nullptr; }
  bool operator!() const { return p == nullptr; }

 private:
  VideoFrame* p = nullptr;
};

// A clip: the host's unit of video. Always created with new; the last PClip
// released deletes it. The virtual operations keep the host's slot order.
class IClip {
 public:
  IClip() = default;
  IClip(const IClip&) = delete;
  IClip& operator=(const IClip&) = delete;

  // The interface version the clip is written against.
  virtual int GetVersion() { return AVISYNTH_INTERFACE_VERSION; }
  // Frame n; a clip decides itself what it gives for n outside [0, num_frames).
  virtual PVideoFrame GetFrame(int n, IScriptEnvironment* env) = 0;
  // True when frame n's first field is the top field.
  virtual bool GetParity(int n) = 0;
  // Writes `count` samples from sample `start` into `buf`.
  virtual void GetAudio(void* buf, std::int64_t start, std::int64_t count, IScriptEnvironment* env) = 0;
  // Advice on caching; a clip may ignore it.
  virtual void SetCacheHints(int cachehints, int frame_range) = 0;
  // The clip's properties, valid as long as the clip.
  virtual const VideoInfo& GetVideoInfo() = 0;
  virtual ~IClip() = default;

 private:
  friend class PClip;
  void AddRef() { refcount.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  std::atomic<long> refcount{0};
};

// A counted reference to a clip; copies add a reference, destruction drops one.
class PClip {
 public:
  PClip() = default;
  PClip(IClip* clip) : p(clip) {  // NOLINT: implicit, as the host's
    if (p) p->AddRef();
  }
  PClip(const PClip& other) : PClip(other.p) {}
  PClip(PClip&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  PClip& operator=(PClip other) noexcept {
    std::swap(p, other.p);
    return *this;
  }
  ~PClip() {
    if (p) p->Release();
  }

  IClip* operator->() const { return p; }
  IClip& operator*() const { return *p; }
  IClip* get() const { return p; }
  explicit operator bool() const { return p != nullptr; }
  bool operator!() const { return p == nullptr; }

 private:
  IClip* p = nullptr;
};

// A script value: undefined, bool, int, float, string, clip or array. Values
// own what they hold (strings and arrays are copied in), so a value stays
// valid however long it is kept. The As... calls never fail: asked for a type
// the value does not hold, they give the default (or an empty result).
class AVSValue {
 public:
  // An undefined value, as a left-out optional argument arrives.
  AVSValue() = default;
  AVSValue(bool b) : value(b) {}                     // NOLINT
  AVSValue(int i) : value(i) {}                      // NOLINT
  AVSValue(float f) : value(f) {}                    // NOLINT
  AVSValue(double f) : value(static_cast<float>(f)) {}  // NOLINT
  // A string value; a null pointer gives an undefined value.
  AVSValue(const char* s) {  // NOLINT
    if (s) value = std::string(s);
  }
  AVSValue(std::string s) : value(std::move(s)) {}  // NOLINT
  // A clip value; a null clip gives an undefined value.
  AVSValue(const PClip& c) {  // NOLINT
    if (c) value = c;
  }
  AVSValue(IClip* c) : AVSValue(PClip(c)) {}  // NOLINT
  // An array of copies of `size` values starting at `values`.
  AVSValue(const AVSValue* values, int size)
      : value(std::make_shared<const std::vector<AVSValue>>(values, values + (size > 0 ? size : 0))) {}
  AVSValue(std::vector<AVSValue> values)  // NOLINT
      : value(std::make_shared<const std::vector<AVSValue>>(std::move(values))) {}

  bool Defined() const { return !std::holds_alternative<std::monostate>(value); }
  bool IsBool() const { return std::holds_alternative<bool>(value); }
  bool IsInt() const { return std::holds_alternative<int>(value); }
  // Ints count as floats, as in scripts.
  bool IsFloat() const { return IsInt() || std::holds_alternative<float>(value); }
  bool IsString() const { return std::holds_alternative<std::string>(value); }
  bool IsClip() const { return std::holds_alternative<PClip>(value); }
  bool IsArray() const { return std::holds_alternative<Array>(value); }

  bool AsBool(bool def = false) const { return IsBool() ? std::get<bool>(value) : def; }
  int AsInt(int def = 0) const { return IsInt() ? std::get<int>(value) : def; }
  float AsFloat(float def = 0) const {
    if (IsInt()) return static_cast<float>(std::get<int>(value));
    return std::holds_alternative<float>(value) ? std::get<float>(value) : def;
  }
  // The text, valid as long as this value; `def` when the value is no string.
  const char* AsString(const char* def = nullptr) const {
    return IsString() ? std::get<std::string>(value).c_str() : def;
  }
  // The clip; a null PClip when the value is no clip.
  PClip AsClip() const { return IsClip() ? std::get<PClip>(value) : PClip(); }

  // Elements of an array; a value that is no array counts as one element.
  int ArraySize() const { return IsArray() ? static_cast<int>(std::get<Array>(value)->size()) : 1; }
  // Element `index` of an array (a non-array is its own element 0); an
  // undefined value for an index outside the array.
  const AVSValue& operator[](int index) const {
    if (!IsArray()) return index == 0 ? *this : Undefined();
    const auto& elements = *std::get<Array>(value);
    return index >= 0 && static_cast<std::size_t>(index) < elements.size()
               ? elements[static_cast<std::size_t>(index)]
               : Undefined();
  }

 private:
  using Array = std::shared_ptr<const std::vector<AVSValue>>;
  static const AVSValue& Undefined() {
    static const AVSValue undefined;
    return undefined;
  }

  std::variant<std::monostate, bool, int, float, std::string, PClip, Array> value;
};

// A script error. `msg` points into storage of the script environment that
// raised it and stays valid as long as that environment.
class AvisynthError {
 public:
  explicit AvisynthError(const char* message) : msg(message) {}
  const char* const msg;
};

// The callback form of a script function: `args` is an array with one element
// per signature parameter, in signature order.
using ApplyFunc = AVSValue (*)(AVSValue args, void* user_data, IScriptEnvironment* env);

// The host as a plug-in sees it.
class IScriptEnvironment {
 public:
  virtual ~IScriptEnvironment() = default;

  // Raises AvisynthError with the printf-formatted text; never returns.
  [[noreturn]] virtual void ThrowError(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  // Registers script function `name` with parameter signature `params`
  // ("s" string, "c" clip, "i" int, "b" bool, "f" float; "[name]" before a
  // letter makes that parameter optional and nameable). Both texts are copied.
  virtual void AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) = 0;
  // True when a function of that name is registered.
  virtual bool FunctionExists(const char* name) = 0;
  // Calls function `name`. `args` holds the arguments (an array, or a single
  // value for one argument); `arg_names`, when not null, names each of them
  // (null for a positional one). Raises AvisynthError when the call does not
  // fit the signature.
  virtual AVSValue Invoke(const char* name, const AVSValue args, const char* const* arg_names = nullptr) = 0;
  // A new frame of vi's format and size that only the result refers to, with
  // every row starting on a multiple of `align` (at least FRAME_ALIGN) bytes.
  virtual PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) = 0;
  // A copy of `s` (its first `length` bytes when length >= 0) that lives as
  // long as the environment.
  virtual const char* SaveString(const char* s, int length = -1) = 0;
};

// Passes `child`'s frames, parity and audio through; the base of filters that
// change some of them. `vi` starts as a copy of the child's VideoInfo.
class GenericVideoFilter : public IClip {
 public:
  explicit GenericVideoFilter(PClip clip) : child(std::move(clip)), vi(child->GetVideoInfo()) {}

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override { return child->GetFrame(n, env); }
  bool GetParity(int n) override { return child->GetParity(n); }
  void GetAudio(void* buf, std::int64_t start, std::int64_t count, IScriptEnvironment* env) override {
    child->GetAudio(buf, start, count, env);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi; }

 protected:
  PClip child;
  VideoInfo vi;
};

}  // namespace cutweave

// The plug-in entry: the host calls it once after loading the module; it
// registers the module's functions and returns a text naming the module.
// A module defines it with CUTWEAVE_PLUGIN_EXPORT so that the host finds it.
#define CUTWEAVE_PLUGIN_EXPORT __attribute__((visibility("default")))
extern "C" CUTWEAVE_PLUGIN_EXPORT const char* AvisynthPluginInit2(cutweave::IScriptEnvironment* env);
