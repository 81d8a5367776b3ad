// Reading videos in cutweave-scenes: done by the video module, loaded only by a run that reads a video.
#include "tools/cutweave-scenes/video.h"
#include "tools/video/video_module_loader.h"

namespace cutweave::scenes {

std::int64_t CountVideoFrames(const std::string& name) { return video::LoadVideoModule().CountVideoFrames(name); }

Detection DetectScenes(const std::string& name, const DetectOptions& options) {
  return video::LoadVideoModule().DetectScenes(name, options);
}

}  // namespace cutweave::scenes
