// Video files as sources in the tools: opened by the video module, which is loaded with the first file.
#include "tools/video/video_file_clip.h"
#include "tools/video/video_module_loader.h"

namespace cutweave::video {

PClip OpenVideoFileClip(const std::string& path, const VideoFileOptions& options) {
  return LoadVideoModule().OpenVideoFileClip(path, options);
}

PixelAspect PixelAspectOf(const PClip& clip) {
  // Without the module loaded, no clip can be one of its video file clips.
  const VideoModule* module = LoadedVideoModule();
  return module != nullptr ? module->PixelAspectOf(clip) : PixelAspect{};
}

void DecodeAhead(const PClip& clip, std::vector<int> frames) {
  // Without the module loaded, no clip can be one of its video file clips.
  if (const VideoModule* module = LoadedVideoModule()) module->DecodeAhead(clip, std::move(frames));
}

std::optional<FrameTimestamps> TimestampsOf(const PClip& clip) {
  const VideoModule* module = LoadedVideoModule();
  return module != nullptr ? module->TimestampsOf(clip) : std::nullopt;
}

}  // namespace cutweave::video
