// Matroska XML chapter files moved in place: only the chapters' times change, and dropped chapters go.
#pragma once

#include <string>
#include <string_view>

#include "tools/cutweave-retime/event_mover.h"

namespace cutweave::retime {

// `text`, a Matroska XML chapter file (as mkvextract writes it) named `name`
// for messages, with every ChapterAtom moved through `mover` by its
// ChapterTimeStart: that element's text and ChapterTimeEnd's are rewritten
// in the form they had, and a dropped chapter leaves out its whole element,
// its nested chapters (dropped with it) and the line it stood on; so does an
// EditionEntry whose every chapter was dropped, since an edition must hold
// one. The file
// is parsed with expat, which reports where each element lies, so every
// other byte (declaration, comments, names, languages, UIDs, indentation,
// line ends) stays as it was. Throws std::runtime_error naming the file for
// XML that is not well-formed, for a chapter without a readable start, and
// when dropping would leave no edition with a chapter.
std::string RetimeMatroskaChapters(std::string_view text, const std::string& name, EventMover& mover);

}  // namespace cutweave::retime
