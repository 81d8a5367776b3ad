// What a file that is no scene list is instead, for the message that refuses it.
#pragma once

#include <string>

namespace cutweave {

// A sentence saying what the file `readable` holds when its start shows it
// is no scene list (a byte-order mark, UTF-16 text, a video file) and what
// to do; empty when nothing shows.
std::string NotASceneListHint(const std::string& readable);

}  // namespace cutweave
