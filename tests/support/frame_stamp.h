// A frame-number stamp burnt into a luma plane that survives lossy coding and scaling.
#pragma once

#include <cstdint>
#include <optional>

namespace cutweave::testing {

// One 8-bit plane of a picture: `height` rows of `width` bytes, `pitch` bytes apart.
struct PicturePlane {
  std::uint8_t* data = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// The largest frame number a stamp can carry.
inline constexpr int kMaxStampedFrame = 65535;

// Burns `frame` (0 to kMaxStampedFrame) into the top eighth of a luma plane as
// two rows of large black and white blocks laid out relative to the plane's
// size, so that the stamp survives lossy coding and scaling. Neighbouring
// frame numbers differ in two blocks only (Gray code), so the stamp adds
// little motion. Throws std::invalid_argument for a number out of range.
void PaintFrameStamp(const PicturePlane& luma, int frame);

// The frame number stamped into a luma plane, or nothing when the plane
// carries no readable stamp (a block neither clearly black nor white, or a
// failed check).
std::optional<int> ReadFrameStamp(const std::uint8_t* luma, int pitch, int width, int height);

}  // namespace cutweave::testing
