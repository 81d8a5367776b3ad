// Stand-ins for the video functions in a build without FFmpeg's libraries.
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"
#include "tools/cutweave-scenes/video.h"

namespace cutweave::scenes {

std::int64_t CountVideoFrames(const std::string&) { throw ToolError(VideoUnavailableMessage()); }

Detection DetectScenes(const std::string&, const DetectOptions&) { throw ToolError(VideoUnavailableMessage()); }

}  // namespace cutweave::scenes
