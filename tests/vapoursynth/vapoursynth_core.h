// A VapourSynth core driven from C++ as a test host: module loading, calls, source clips and frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <VapourSynth4.h>

#include "vapoursynth/references.h"

namespace cutweave::testing {

// An argument or result map, freed with its holder.
class VapourSynthMap {
 public:
  explicit VapourSynthMap(const VSAPI* vsapi);
  VapourSynthMap(VSMap* map, const VSAPI* vsapi) noexcept : map_(map), vsapi_(vsapi) {}
  VapourSynthMap(VapourSynthMap&& other) noexcept;
  VapourSynthMap& operator=(VapourSynthMap&&) = delete;
  VapourSynthMap(const VapourSynthMap&) = delete;
  VapourSynthMap& operator=(const VapourSynthMap&) = delete;
  ~VapourSynthMap();

  VSMap* Get() const noexcept { return map_; }

  VapourSynthMap& Set(const char* key, std::int64_t value);
  VapourSynthMap& Set(const char* key, const std::string& text);
  VapourSynthMap& Set(const char* key, VSNode* node);

  // The map's error, or nothing.
  std::optional<std::string> Error() const;

 private:
  VSMap* map_ = nullptr;
  const VSAPI* vsapi_ = nullptr;
};

// Which test source made a frame, and as which frame number.
struct SourceStamp {
  int clip = 0;
  std::int32_t frame = 0;
  friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};

// A frame's duration as its _DurationNum and _DurationDen state it.
struct FrameDuration {
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;
};

// A core of its own that loads no plug-in folder, with `threads` worker
// threads (0: one per processor). Fails the test when VapourSynth's library
// does not offer API 4.
class VapourSynthCore {
 public:
  explicit VapourSynthCore(int threads = 0);
  VapourSynthCore(const VapourSynthCore&) = delete;
  VapourSynthCore& operator=(const VapourSynthCore&) = delete;
  ~VapourSynthCore();

  const VSAPI* Api() const noexcept { return vsapi_; }
  VSCore* Core() const noexcept { return core_; }

  // Loads a module through std.LoadPlugin; the error, or nothing on success.
  std::optional<std::string> LoadPlugin(const std::string& path);

  // Calls `function` of the plug-in in `pluginNamespace` with `arguments`.
  VapourSynthMap Invoke(const char* pluginNamespace, const char* function, const VapourSynthMap& arguments) const;

  // A new empty argument map.
  VapourSynthMap Arguments() const { return VapourSynthMap(vsapi_); }

  // A source clip of `frames` frames of `format` (a VSPresetVideoFormat) and
  // size whose frame n carries SourceStamp{clip, n} in its first luma bytes
  // (see StampOf), the rest of every plane being 77. Throws
  // std::invalid_argument for a clip id outside 1 to 255.
  vapoursynth::NodeReference StampedClip(int clip, int frames, int format = pfYUV420P8, int width = 64,
                                         int height = 32) const;

  // The same in YUV420P8 64x32 at fpsNum / fpsDen frames a second; 0 / 0
  // makes a clip of variable rate, whose frames carry no duration.
  vapoursynth::NodeReference StampedClipAtRate(int clip, int frames, std::int64_t fpsNum, std::int64_t fpsDen) const;

  // The same as StampedClipAtRate, but frame n states `cycle[n % size]` as
  // its duration, whatever the rate says: a source that gives a clip of
  // variable rate its mean rate. An empty cycle leaves the durations out.
  vapoursynth::NodeReference StampedClipWithDurations(int clip, int frames, std::int64_t fpsNum, std::int64_t fpsDen,
                                                      std::vector<FrameDuration> cycle) const;

  // Frame n of `node`, asked for as a host program asks; a failed request
  // fails the test and gives null.
  vapoursynth::FrameReference GetFrame(VSNode* node, int n) const;

  // The clip of a call's result map, or null.
  vapoursynth::NodeReference ClipOf(const VapourSynthMap& result) const;

 private:
  // YUV420P8 64x32, `frames` long, at fpsNum / fpsDen.
  VSVideoInfo InfoAtRate(int frames, std::int64_t fpsNum, std::int64_t fpsDen) const;
  vapoursynth::NodeReference MakeStampedClip(int clip, const VSVideoInfo& info,
                                             std::optional<std::vector<FrameDuration>> cycle = std::nullopt) const;

  const VSAPI* vsapi_ = nullptr;
  VSCore* core_ = nullptr;
};

// The stamp a StampedClip frame carries; nothing for a frame without one.
std::optional<SourceStamp> StampOf(const VSFrame* frame, const VSAPI* vsapi);

// True when every byte of the frame's planes is the blank frame's: luma 0, chroma 128.
bool IsBlankFrame(const VSFrame* frame, const VSAPI* vsapi);

}  // namespace cutweave::testing
