// The frame-number stamp: round trips, robustness to noise and scaling, and refusals.
#include "tests/support/frame_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace cutweave::testing {
namespace {

// Stamps numbers into synthetic grey planes, optionally distorts the bytes, and checks what
// reading gives back. Pictures are tightly packed, so the pitch equals the width, and their
// default grey of 100 lies between the reader's limits of 80 and 170, so a block the painter
// missed would be unreadable. The tests go through small helpers that paint, resample and read,
// and compare the result with the number painted or with nothing.
struct Luma {
  int width, height;
  std::vector<std::uint8_t> bytes;
  Luma(int w, int h, std::uint8_t fill = 100) : width(w), height(h), bytes(static_cast<std::size_t>(w * h), fill) {}
  PicturePlane Plane() { return {bytes.data(), width, width, height}; }
  std::optional<int> Read() const { return ReadFrameStamp(bytes.data(), width, width, height); }
};

Luma Stamped(int width, int height, int frame) {
  Luma luma(width, height);
  PaintFrameStamp(luma.Plane(), frame);
  return luma;
}

// Bilinear resampling, as a scaler between two clip sizes would do.
Luma Resized(const Luma& from, int width, int height) {
  Luma to(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixel centres are mapped, not corners: from 1280 to 320 wide, x = 0 samples at 0.5 * 4 -
      // 0.5 = 1.5. When enlarging, the first position can fall below zero and is clamped to the
      // edge.
      const double sx = std::max(0.0, (x + 0.5) * from.width / width - 0.5);
      const double sy = std::max(0.0, (y + 0.5) * from.height / height - 0.5);
      const int x0 = std::min(static_cast<int>(sx), from.width - 1);
      const int y0 = std::min(static_cast<int>(sy), from.height - 1);
      const int x1 = std::min(x0 + 1, from.width - 1);
      const int y1 = std::min(y0 + 1, from.height - 1);
      const double fx = sx - x0, fy = sy - y0;
      const auto at = [&](int px, int py) { return from.bytes[static_cast<std::size_t>(py * from.width + px)]; };
      const double value = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x1, y0)) +
                           fy * ((1 - fx) * at(x0, y1) + fx * at(x1, y1));
      to.bytes[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(value + 0.5);
    }
  }
  return to;
}

TEST(FrameStampTest, RoundTripsAtManySizes) {
  // Small numbers, both sides of powers of two, and the two ends of the range. At 97x61 the blocks
  // have uneven sizes, 8 or 9 pixels wide and 3 or 4 high.
  const std::vector<int> frames = {0, 1, 2, 3, 7, 8, 255, 256, 1000, 4095, 32768, 65534, kMaxStampedFrame};
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{320, 240}, {96, 64}, {97, 61}, {1280, 720}, {1920, 1080}}) {
    for (const int frame : frames) {
      EXPECT_EQ(Stamped(width, height, frame).Read(), frame) << width << "x" << height;
    }
  }
  for (int frame = 0; frame < 3000; ++frame) ASSERT_EQ(Stamped(160, 120, frame).Read(), frame);
}

TEST(FrameStampTest, SurvivesNoiseAndScaling) {
  std::mt19937 random(7);
  // Noise of 40 leaves black at 56 or less and white at 195 or more, within the limits of 80 and
  // 170. The fixed seed repeats the same noise on each run.
  std::uniform_int_distribution<int> noise(-40, 40);
  for (const int frame : {0, 5, 1234, 65535}) {
    Luma noisy = Stamped(320, 240, frame);
    for (auto& byte : noisy.bytes) byte = static_cast<std::uint8_t>(std::clamp(byte + noise(random), 0, 255));
    EXPECT_EQ(noisy.Read(), frame);
    EXPECT_EQ(Resized(Stamped(1280, 720, frame), 320, 240).Read(), frame);
    EXPECT_EQ(Resized(Stamped(320, 240, frame), 720, 576).Read(), frame);
  }
}

TEST(FrameStampTest, UnstampedOrDamagedPicturesReadAsNothing) {
  // 128 is unreadable in itself; the other fills read as all black or all white and fail on the
  // marker pair.
  for (const int fill : {0, 16, 128, 235, 255}) {
    EXPECT_EQ(Luma(320, 240, static_cast<std::uint8_t>(fill)).Read(), std::nullopt);
  }
  // A flipped data block breaks its parity; a grey block is unreadable.
  Luma flipped = Stamped(110, 160, 21);
  // This is the third block of the top row, the highest data bit. Inverting 16 gives 239, still a
  // clear white, so only the comparison of parity can refuse it.
  for (int y = 0; y < 10; ++y)
    for (int x = 20; x < 30; ++x) flipped.bytes[static_cast<std::size_t>(y * 110 + x)] ^= 0xFF;
  EXPECT_EQ(flipped.Read(), std::nullopt);
  Luma grey = Stamped(110, 160, 21);
  for (int y = 0; y < 10; ++y)
    for (int x = 50; x < 60; ++x) grey.bytes[static_cast<std::size_t>(y * 110 + x)] = 128;
  EXPECT_EQ(grey.Read(), std::nullopt);
  // Empty blocks have no mean, so the null pointer is not read.
  EXPECT_EQ(ReadFrameStamp(nullptr, 0, 0, 0), std::nullopt);
}

TEST(FrameStampTest, NeighbouringNumbersDifferInTwoBlocks) {
  // A 110x160 plane has 10x10 blocks, so two blocks are 200 pixels.
  for (int frame = 0; frame < 300; ++frame) {
    // One Gray-code bit and its parity bit change: from 1 to 2 the code goes from 1 to 3, which
    // flips data bit 14 and parity bit 2.
    const Luma a = Stamped(110, 160, frame);
    const Luma b = Stamped(110, 160, frame + 1);
    int changed = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) changed += a.bytes[i] != b.bytes[i] ? 1 : 0;
    ASSERT_EQ(changed, 200) << frame;
  }
}

TEST(FrameStampTest, RefusesNumbersThatDoNotFit) {
  Luma luma(320, 240);
  EXPECT_THROW(PaintFrameStamp(luma.Plane(), -1), std::invalid_argument);
  EXPECT_THROW(PaintFrameStamp(luma.Plane(), kMaxStampedFrame + 1), std::invalid_argument);
}

}  // namespace
}  // namespace cutweave::testing
