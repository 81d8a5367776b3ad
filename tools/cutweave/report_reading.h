// Reading the plug-in's report back into its alignment, for the views the command writes of it.
#pragma once

#include <span>
#include <stdexcept>
#include <string_view>

#include "cutweave/alignment.h"
#include "cutweave/report.h"
#include "cutweave/scene.h"

namespace cutweave {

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
