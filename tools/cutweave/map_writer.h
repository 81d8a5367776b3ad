// Writes the alignment as a remap file for other tools: CSV, or JSON for a name ending in ".json".
#pragma once

#include <filesystem>
#include <iosfwd>

#include "tools/cutweave/alignment_rows.h"

namespace cutweave {

// One line "# total_cost=T skipcost=S mergecost=M", the column names, then one
// line per row: row, kind, the first side's start, end and last frame, the
// same for the second side, shift, cost and d. Fields of an absent side and
// the shift and d of a one-sided row are empty.
void WriteMapCsv(const AlignmentSummary& summary, std::ostream& out);

// An object with total_cost, skipcost, mergecost and rows: one object per row
// with row, kind, first and second ({start, end, last} or null), shift, cost
// and d (null for a one-sided row).
void WriteMapJson(const AlignmentSummary& summary, std::ostream& out);

// Writes JSON when `file` ends in ".json" (in any case), CSV otherwise.
// Throws std::runtime_error naming the file when it cannot be written.
void WriteMapFile(const AlignmentSummary& summary, const std::filesystem::path& file);

}  // namespace cutweave
