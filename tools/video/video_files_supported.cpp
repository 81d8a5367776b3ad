// Whether this build reads video files: it does when it was built with FFmpeg's libraries.
#include "tools/video/video_file_clip.h"

namespace cutweave::video {

bool VideoFilesSupported() { return CUTWEAVE_VIDEO_FILES_SUPPORTED; }

}  // namespace cutweave::video
