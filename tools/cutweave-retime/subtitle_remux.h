// SubRip and SubStation Alpha files moved through FFmpeg's own demuxers and muxers.
#pragma once

#include <filesystem>
#include <string>

#include "tools/cutweave-retime/event_mover.h"

namespace cutweave::retime {

// Reads `input` with FFmpeg's demuxer `format` ("srt" or "ass", which also
// reads SSA), moves every event through `mover` and returns the file as the
// same format's muxer writes it: header, styles and event text as they were,
// events in their order, a dropped event left out (SubRip numbers the rest
// anew). Throws std::runtime_error naming the file and FFmpeg's reason.
std::string RemuxSubtitles(const std::filesystem::path& input, const char* format, EventMover& mover);

}  // namespace cutweave::retime
