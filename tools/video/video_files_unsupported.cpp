// Video files as sources in a build without FFmpeg's libraries: every attempt says why it cannot work.
#include "tools/video/video_file_clip.h"

namespace cutweave::video {

PClip OpenVideoFileClip(const std::string& path, const VideoFileOptions&) {
  throw VideoFileError("cannot open video file \"" + path +
                       "\": this build has no FFmpeg libraries, so only test patterns can be sources");
}

PixelAspect PixelAspectOf(const PClip&) { return {}; }
std::optional<FrameTimestamps> TimestampsOf(const PClip&) { return std::nullopt; }

void DecodeAhead(const PClip&, std::vector<int>) {}

}  // namespace cutweave::video
