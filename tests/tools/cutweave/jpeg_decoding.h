// Decodes a JPEG file with libavcodec, for tests of the report's thumbnails.
#pragma once

#include <filesystem>

namespace cutweave::testing {

// A decoded picture's size and its mean luma (0 to 255); a size of 0 x 0
// when the file does not decode.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  double meanLuma = 0;
};

DecodedPicture DecodeJpeg(const std::filesystem::path& file);

}  // namespace cutweave::testing
