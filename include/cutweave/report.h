// The alignment report "cutweave.txt": one text line per aligned row.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "cutweave/alignment.h"
#include "cutweave/scene.h"

namespace cutweave {

// The report's file name, relative so that it lands in the current directory.
inline constexpr const char* ReportFileName = "cutweave.txt";

// A scene in the report's inclusive form: "start...last", last being end - 1.
std::string InclusiveRange(const Scene& scene);

// The report's line for one pair, line end included: the first side's
// inclusive range, a tab, the second side's, a tab, and the second side's end
// minus the first side's end when both sides are present. An absent side
// leaves its field empty. The numbers are exact even where end - 1 or the
// difference leaves the 32-bit range.
std::string ReportLine(const AlignedPair& pair);

// Writes one ReportLine per pair, in order.
void WriteAlignmentReport(std::span<const AlignedPair> pairs, std::ostream& out);

// The whole report as one text: one ReportLine per pair, in order, each
// ending as a text file's lines end on this system (CR LF on Windows), so
// that a file written with it holds the plug-in's bytes.
std::string AlignmentReportText(std::span<const AlignedPair> pairs);

// Writes the report as ReportFileName in the current directory, whole or not
// at all: readers see the earlier file or the complete new one. When the file
// cannot be written, the earlier report is emptied (or removed), so that it
// never passes for this one; nothing is reported and nothing is thrown for
// it. Running out of memory throws std::bad_alloc.
void WriteAlignmentReport(std::span<const AlignedPair> pairs);

}  // namespace cutweave
