// OGM chapter files (CHAPTERxx= and CHAPTERxxNAME= lines) moved in place.
#pragma once

#include <string>
#include <string_view>

#include "tools/cutweave-retime/event_mover.h"

namespace cutweave::retime {

// True when the first line that is not blank (after a UTF-8 byte-order
// mark) is an OGM chapter time, "CHAPTERnn=...".
bool LooksLikeOgmChapters(std::string_view text);

// `text`, OGM chapters named `name` for messages, with every chapter moved
// through `mover`: its CHAPTERnn= line gets the new time in the form the old
// one had. A dropped chapter leaves out its time and name lines, and the
// chapters after it are numbered on without a gap, the numbers keeping
// their width. Every other byte stays as it was. Throws std::runtime_error
// naming the file and line for a chapter time that cannot be read.
std::string RetimeOgmChapters(std::string_view text, const std::string& name, EventMover& mover);

}  // namespace cutweave::retime
