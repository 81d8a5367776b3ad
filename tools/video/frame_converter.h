// Turns decoded pictures into the clip's YV12 frames, scaled or converted with libswscale where needed.
#pragma once

#include <string>

#include "host/plugin_interface.h"
#include "tools/video/ffmpeg_handles.h"

namespace cutweave::video {

class FrameConverter {
 public:
  // Frames of `target`'s size (even, at least 2 x 2) in YV12. `path` names
  // the file in errors.
  FrameConverter(const VideoInfo& target, std::string path);

  // A new frame holding `picture`. A 4:2:0 picture of the target's size (or
  // one odd row or column larger) is copied; any other is scaled with
  // Lanczos. Throws VideoFileError for a pixel format libswscale cannot read.
  PVideoFrame Convert(const AVFrame& picture);

 private:
  VideoInfo target_;
  std::string path_;
  ScalerHandle scaler_;
};

}  // namespace cutweave::video
