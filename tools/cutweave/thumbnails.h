// Small JPEG pictures of served frames, encoded with libavcodec and scaled with libswscale.
#pragma once

#include <memory>
#include <string>

#include "host/plugin_interface.h"

namespace cutweave {

// Turns planar 4:2:0 frames of any size into JPEG pictures of one fixed size.
class ThumbnailEncoder {
 public:
  // Pictures of width x height pixels (both at least 2); the source is
  // stretched to it, so pass a size of the source's shape.
  ThumbnailEncoder(int width, int height);
  ~ThumbnailEncoder();
  ThumbnailEncoder(const ThumbnailEncoder&) = delete;
  ThumbnailEncoder& operator=(const ThumbnailEncoder&) = delete;

  // The JPEG file's bytes for a YV12 or I420 frame whose luma plane is
  // GetRowSize() x GetHeight() pixels. Throws std::runtime_error with FFmpeg's
  // reason when the frame cannot be scaled or encoded.
  std::string Encode(const VideoFrame& frame);

 private:
  struct Codec;
  std::unique_ptr<Codec> codec_;
};

// Throws as ThumbnailEncoder's constructor would when no thumbnail can be
// coded at all (the program cannot load its video module), so that a run can
// fail before it writes anything.
void CheckThumbnailsCanBeMade();

// A thumbnail size of the given width with the shape of a width x height
// picture, both even and at least 2.
struct ThumbnailSize {
  int width = 0;
  int height = 0;
};
ThumbnailSize ThumbnailSizeFor(int sourceWidth, int sourceHeight, int thumbnailWidth);

}  // namespace cutweave
