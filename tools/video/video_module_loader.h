// Loading the video module beside the running program or in its install, once, when a run first needs it.
#pragma once

#include "tools/video/video_module.h"

namespace cutweave::video {

// The video module, loaded on the first call and kept for the life of the
// process (its clips and frames may live until the end). Throws
// VideoFileError naming the module and the loader's reason when it cannot be
// loaded.
const VideoModule& LoadVideoModule();

// The video module when a call above has loaded it, or null: clips the
// module made exist only once it is loaded.
const VideoModule* LoadedVideoModule();

}  // namespace cutweave::video
