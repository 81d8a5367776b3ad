// The alignment report: one text line per aligned pair, written to "cutweave.txt".
#pragma once

#include <iosfwd>
#include <span>

#include "align/scene.h"

namespace cutweave {

// The report's file name, relative so that it lands in the current directory.
inline constexpr const char* ReportFileName = "cutweave.txt";

// Writes one line per pair, in order: "start...end-1", a tab, the same for the
// second side, a tab, and the second side's end minus the first side's end when
// both sides are present. Absent sides leave their field empty. The numbers are
// exact even where end - 1 or the difference leaves the 32-bit range.
void WriteAlignmentReport(std::span<const AlignedPair> pairs, std::ostream& out);

// Creates or empties ReportFileName in the current directory and writes the
// report into it. A file that cannot be opened or written is skipped silently:
// nothing is reported and nothing is thrown for it.
void WriteAlignmentReport(std::span<const AlignedPair> pairs);

}  // namespace cutweave
