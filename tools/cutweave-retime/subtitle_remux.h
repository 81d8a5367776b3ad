// SubRip and SubStation Alpha files moved through FFmpeg's own demuxers and muxers.
#pragma once

#include <string>
#include <string_view>

#include "tools/cutweave-retime/event_mover.h"

namespace cutweave::retime {

// Reads `bytes`, the file `name`, with FFmpeg's demuxer `format` ("srt" or
// "ass", which also reads SSA), moves every event through `mover` and returns
// the file as the same format's muxer writes it: header, styles and event
// text as they were, events in their order, a dropped event left out (SubRip
// numbers the rest anew). The bytes are checked first (see
// ScanTextSubtitles), and FFmpeg must take every event the file's lines
// announce and give each a time within range. Throws std::runtime_error
// naming the file and, where it can, the line: for FFmpeg's reason, a file
// read short, a file with text but no event, a time out of range.
std::string RemuxSubtitles(std::string_view bytes, const std::string& name, const char* format, EventMover& mover);

}  // namespace cutweave::retime
