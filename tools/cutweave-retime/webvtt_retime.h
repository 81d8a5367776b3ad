// WebVTT files moved in place: only the cue timings change.
#pragma once

#include <string>
#include <string_view>

#include "tools/cutweave-retime/event_mover.h"

namespace cutweave::retime {

// `text` with every cue moved through `mover`: each cue's timing line gets
// the new start and end (in the form the old ones had, hours added when a
// time reaches an hour), and a dropped cue leaves out its whole block with the
// blank lines after it. Everything else (the header, STYLE, REGION and NOTE
// blocks, cue identifiers, settings and text, line ends) stays byte for byte.
// FFmpeg's WebVTT demuxer is not used because it drops those blocks.
// Throws std::runtime_error naming `name` and the line for a file that does
// not begin with "WEBVTT", and for a cue timing line (a block's first or
// second line holding "-->") that cannot be read or gives a time beyond
// MaxSubtitleHours, rather than leave that cue unmoved.
std::string RetimeWebVtt(std::string_view text, const std::string& name, EventMover& mover);

}  // namespace cutweave::retime
