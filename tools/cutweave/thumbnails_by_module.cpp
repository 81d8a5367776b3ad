// Thumbnails in the cutweave command: coded by the video module, loaded only by a run that asks for --html.
#include "tools/cutweave/thumbnails.h"
#include "tools/video/video_module_loader.h"

namespace cutweave {

struct ThumbnailEncoder::Codec {
  std::unique_ptr<video::PictureEncoder> encoder;
};

ThumbnailEncoder::ThumbnailEncoder(int width, int height)
    : codec_(new Codec{video::LoadVideoModule().NewThumbnailEncoder(width, height)}) {}

ThumbnailEncoder::~ThumbnailEncoder() = default;

std::string ThumbnailEncoder::Encode(const VideoFrame& frame) { return codec_->encoder->Encode(frame); }

void CheckThumbnailsCanBeMade() { video::LoadVideoModule(); }

}  // namespace cutweave
