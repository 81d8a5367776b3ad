// The test-pattern source clip: every frame stamped with its number and the clip's id.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/plugin_interface.h"

namespace cutweave {

// Format of a test-pattern clip. The clip has no audio.
struct PatternFormat {
  int width = 640;
  int height = 360;
  int pixel_type = VideoInfo::CS_YV12;
  unsigned fps_numerator = 25;
  unsigned fps_denominator = 1;
  int num_frames = 100000;  // what the clip advertises; every frame number is served
};

// Ids run from 1 to this; 0 is never an id, so an all-zero stamp marks a frame
// that no pattern clip made.
inline constexpr int kMaxPatternId = 255;

// A clip of `format` that serves every frame number, negative ones too. Frame
// n carries its stamp at the start of row 0 of the luma (or packed) plane:
// bytes 0 to 3 hold n as a little-endian 32-bit signed integer, byte 4 holds
// `id`, as far as the row is long enough; the picture shows "id:n" in large
// digits on a background whose colour tells the ids apart. Throws
// std::invalid_argument for a format frames cannot have (see
// FrameFormatProblem), a frame rate with a zero term, a negative frame count,
// or an id outside 1 to kMaxPatternId.
PClip MakePatternClip(const PatternFormat& format, int id);

// What a frame's stamp says.
struct FrameStamp {
  std::int32_t frame = 0;
  int clip = 0;  // 0: no pattern clip made the frame (a blank frame, for one)
  friend bool operator==(const FrameStamp&, const FrameStamp&) = default;
};

// The stamp in the first bytes of a frame's first row of luma (or packed
// data); nothing when the row holds fewer than 5 bytes.
std::optional<FrameStamp> ReadFrameStamp(std::span<const BYTE> firstRow);

}  // namespace cutweave
