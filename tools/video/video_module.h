// The video module: every part of the tools that needs FFmpeg, behind one entry that a tool loads only when a run needs it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>

#include "host/plugin_interface.h"
#include "tools/video/scene_detection.h"
#include "tools/video/video_file_clip.h"

namespace cutweave {
struct Alignment;
class ContactSheet;
}  // namespace cutweave

namespace cutweave::video {

// Codes frames as pictures of one fixed size (the HTML report's JPEG thumbnails).
class PictureEncoder {
 public:
  virtual ~PictureEncoder() = default;
  // The picture file's bytes for a planar 4:2:0 frame. Throws std::runtime_error.
  virtual std::string Encode(const VideoFrame& frame) = 0;
};

// What the module offers; each call behaves as the function of the same name
// in the tools, whose errors pass through unchanged.
class VideoModule {
 public:
  virtual PClip OpenVideoFileClip(const std::string& path, const VideoFileOptions& options) const = 0;
  virtual PixelAspect PixelAspectOf(const PClip& clip) const = 0;
  virtual void DecodeAhead(const PClip& clip, std::vector<int> frames) const = 0;
  virtual std::optional<FrameTimestamps> TimestampsOf(const PClip& clip) const = 0;
  virtual std::unique_ptr<PictureEncoder> NewThumbnailEncoder(int width, int height) const = 0;
  virtual std::unique_ptr<ContactSheet> NewContactSheet(const std::filesystem::path& file, const Alignment& summary,
                                                        const VideoInfo& comparison, double pixelAspect) const = 0;
  virtual scenes::Detection DetectScenes(const std::string& name, const scenes::DetectOptions& options) const = 0;
  virtual std::int64_t CountVideoFrames(const std::string& name) const = 0;

 protected:
  ~VideoModule() = default;
};

// The module's file name, looked for beside the running program.
inline constexpr const char* VideoModuleFileName = "cutweave_video.so";

// The name of the module's one exported function, which returns the module's
// VideoModule and takes the version below: a module of another build of the
// tools, whose classes may differ, gives nothing.
inline constexpr const char* VideoModuleEntryName = "CutweaveVideoModule";
inline constexpr int VideoModuleVersion = 6;
using VideoModuleEntry = const VideoModule* (*)(int version);

}  // namespace cutweave::video
