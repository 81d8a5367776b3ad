// The stamped source clip of the programs that run the 2.5 module inside a
// real AviSynth+ (on Linux, and built for Windows under Wine): each frame
// says which clip and frame it is, and the clips alive are counted.
//
// Built against AviSynth+'s own header, never the project's interface one.
#pragma once

#include <avisynth.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

namespace cutweave::testing {

// Stamped source clips alive, so that a test can tell a clip freed too early
// or never freed; the warm-up call's sources are not counted.
inline std::atomic<int> liveSources{0};
inline constexpr int WarmUpId = 9;

// A source whose frame n carries n (little-endian 32 bits) and the clip's id
// in the first five bytes of its first row.
class StampedSource final : public IClip {
 public:
  StampedSource(int id, int frames, int pixelType, unsigned fpsNumerator = 25, unsigned fpsDenominator = 1)
      : id_(id) {
    vi_.width = 64;
    vi_.height = 48;
    vi_.fps_numerator = fpsNumerator;
    vi_.fps_denominator = fpsDenominator;
    vi_.num_frames = frames;
    vi_.pixel_type = pixelType;
    if (id_ != WarmUpId) ++liveSources;
  }
  ~StampedSource() override {
    if (id_ != WarmUpId) --liveSources;
  }

  PVideoFrame __stdcall GetFrame(int n, IScriptEnvironment* env) override {
    PVideoFrame frame = env->NewVideoFrame(vi_);
    BYTE* row = frame->GetWritePtr();
    const auto number = static_cast<std::uint32_t>(n);
    const BYTE stamp[5] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                           static_cast<BYTE>(number >> 24), static_cast<BYTE>(id_)};
    std::memcpy(row, stamp, sizeof stamp);
    return frame;
  }
  bool __stdcall GetParity(int) override { return false; }
  void __stdcall GetAudio(void*, int64_t, int64_t, IScriptEnvironment*) override {}
  int __stdcall SetCacheHints(int, int) override { return 0; }
  const VideoInfo& __stdcall GetVideoInfo() override { return vi_; }

 private:
  VideoInfo vi_{};
  int id_;
};

// The pixel types a script may name; anything else is YV12.
inline int PixelTypeByName(const std::string& name) {
  if (name == "rgb32") return VideoInfo::CS_BGR32;
  if (name == "yuy2") return VideoInfo::CS_YUY2;
  if (name == "i420") return VideoInfo::CS_I420;
  return VideoInfo::CS_YV12;
}

struct Stamp {
  std::int32_t frame;
  int clip;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

// What a stamped frame says; a blank frame says {0, 0}.
inline Stamp StampOf(const PVideoFrame& frame) {
  const BYTE* row = frame->GetReadPtr();
  return {static_cast<std::int32_t>(std::uint32_t{row[0]} | std::uint32_t{row[1]} << 8 | std::uint32_t{row[2]} << 16 |
                                    std::uint32_t{row[3]} << 24),
          row[4]};
}

}  // namespace cutweave::testing
