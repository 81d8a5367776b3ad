// The plug-in interface's clips: the host's unit of video, the counted reference
// to one, and the pass-through base of filters.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "host/plugin_interface_abi.h"
#include "host/plugin_interface_frames.h"
#include "host/plugin_interface_video_info.h"

namespace cutweave {
struct InterfaceLayout;
}  // namespace cutweave

class IClip;
class IScriptEnvironment;

// Cache hints a host passes to SetCacheHints.
enum { CACHE_NOTHING = 0, CACHE_RANGE = 1 };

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
