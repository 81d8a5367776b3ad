// Whether this build reads videos: it does when it was built with FFmpeg's libraries.
#include "tools/cutweave-scenes/video.h"

namespace cutweave::scenes {

bool VideoSupported() { return CUTWEAVE_VIDEO_FILES_SUPPORTED; }

}  // namespace cutweave::scenes
