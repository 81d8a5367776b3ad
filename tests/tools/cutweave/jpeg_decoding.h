// Decodes JPEG and PNG files with libavcodec, for tests of the report's thumbnails and the contact sheet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace cutweave::testing {

// A decoded picture's size and its mean luma (0 to 255); a size of 0 x 0
// when the file does not decode.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  double meanLuma = 0;
};

DecodedPicture DecodeJpeg(const std::filesystem::path& file);

// A decoded RGB picture; a size of 0 x 0 when the file does not decode as an RGB24 PNG.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows of width x 3 bytes

  // The pixel at (x, y) as 0xRRGGBB.
  unsigned At(int x, int y) const;
};

RgbPicture DecodePng(const std::filesystem::path& file);

}  // namespace cutweave::testing
