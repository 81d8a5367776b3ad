// Reads a Matroska timestamp file (formats v1 and v2) into the frame timing it describes.
#pragma once

#include <string>

#include "cutweave/frame_timing.h"

namespace cutweave {

// A Matroska timestamp file, as mkvextract and mkvmerge use them:
//   "# timestamp format v1" (or "timecode"), then "Assume RATE", then lines
//   "FIRST,LAST,RATE" giving inclusive frame ranges their own rate;
//   "# timestamp format v2" (or "timecode"), then one frame start a line in
//   milliseconds, decimals allowed.
// Rates are "N", "N.DDD" or, beyond what mkvmerge writes, "N/D", so that
// rates such as 24000/1001 are exact. Blank lines and lines starting with
// "#" are left out. Throws TimingError naming the file and line at fault.
FrameTiming ReadTimestampFile(const std::string& fileName);

}  // namespace cutweave
