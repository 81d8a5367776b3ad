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

// Writes the report as ReportFileName in the current directory, whole or not
// at all: readers see the earlier file or the complete new one. When the file
// cannot be written, the earlier report is emptied (or removed), so that it
// never passes for this one; nothing is reported and nothing is thrown for
// it. Running out of memory throws std::bad_alloc.
void WriteAlignmentReport(std::span<const AlignedPair> pairs);

}  // namespace cutweave
