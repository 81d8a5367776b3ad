// The alignment report "cutweave.txt": one text line per aligned row, written and read back.
#pragma once

#include <iosfwd>
#include <span>
#include <stdexcept>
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

// A report that is not the alignment of the scene lists it is read with.
class ReportMismatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The alignment that the report `text` describes, rebuilt without aligning
// again: its rows are the cheapest sequence of moves over the two lists whose
// report lines are exactly `text`, byte for byte, with ties decided as Align
// decides them, so that for a report written from Align(first, second, costs)
// this gives that alignment, kinds, scene indices and costs included, even
// where two alignments print the same. Time and memory grow with the report,
// not with the product of the lists. `name` goes into the messages. Throws
// ReportMismatchError when no sequence of moves prints as `text`, or when so
// many do that telling them apart would cost more than the lists' length.
Alignment AlignmentFromReport(std::string_view text, std::span<const Scene> first, std::span<const Scene> second,
                              AlignmentCosts costs, std::string_view name = ReportFileName);

}  // namespace cutweave
