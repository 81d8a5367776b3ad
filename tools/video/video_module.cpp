// The video module's entry: the tools' FFmpeg parts, handed out through one exported function.
#include "tools/video/video_module.h"

#include "tools/cutweave-scenes/video.h"
#include "tools/cutweave/contact_sheet.h"
#include "tools/cutweave/thumbnails.h"

namespace cutweave::video {
namespace {

// Adapts the tools' FFmpeg-based functions and classes to the virtual interface of VideoModule, so
// that a program reaches them through one pointer. CutweaveVideoModule hands out that pointer
// after a version check, and FfmpegVideoModule forwards its calls with their arguments unchanged.
// This class does the same for the thumbnail encoder, which callers then hold and destroy as a
// PictureEncoder.
class ThumbnailPictureEncoder final : public PictureEncoder {
 public:
  ThumbnailPictureEncoder(int width, int height) : encoder_(width, height) {}
  std::string Encode(const VideoFrame& frame) override { return encoder_.Encode(frame); }

 private:
  ThumbnailEncoder encoder_;
};

class FfmpegVideoModule final : public VideoModule {
 public:
  PClip OpenVideoFileClip(const std::string& path, const VideoFileOptions& options) const override {
    // The qualified name matters: a bare one would find this member itself and recurse without
    // end.
    return video::OpenVideoFileClip(path, options);
  }
  PixelAspect PixelAspectOf(const PClip& clip) const override { return video::PixelAspectOf(clip); }
  void DecodeAhead(const PClip& clip, std::vector<int> frames) const override {
    video::DecodeAhead(clip, std::move(frames));
  }
  std::optional<FrameTimestamps> TimestampsOf(const PClip& clip) const override { return video::TimestampsOf(clip); }
  std::unique_ptr<PictureEncoder> NewThumbnailEncoder(int width, int height) const override {
    return std::make_unique<ThumbnailPictureEncoder>(width, height);
  }
  std::unique_ptr<ContactSheet> NewContactSheet(const std::filesystem::path& file, const Alignment& summary,
                                                const VideoInfo& comparison, double pixelAspect) const override {
    return cutweave::NewContactSheet(file, summary, comparison, pixelAspect);
  }
  scenes::Detection DetectScenes(const std::string& name, const scenes::DetectOptions& options) const override {
    return scenes::DetectScenes(name, options);
  }
  std::int64_t CountVideoFrames(const std::string& name) const override { return scenes::CountVideoFrames(name); }
};

}  // namespace
}  // namespace cutweave::video

extern "C" const cutweave::video::VideoModule* CutweaveVideoModule(int version) {
  // Built on the first call and shared by later ones; the module keeps ownership, so callers must
  // not delete it.
  static const cutweave::video::FfmpegVideoModule module;
  // A loader that passes 5 to a module built with 6 gets null, which Load turns into an error.
  return version == cutweave::video::VideoModuleVersion ? &module : nullptr;
}
