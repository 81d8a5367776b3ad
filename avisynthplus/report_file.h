// The alignment report, written where the call names it.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "avisynthplus/call_arguments.h"
#include "cutweave/scene.h"

namespace cutweave::avisynthplus {

// The report, named by the call or "cutweave.txt", replaces its file, so it
// must be none of the files the call reads, whatever links lead there:
// throws CallError naming both otherwise. Checked before the alignment's work.
void CheckReportApart(const CallArguments& arguments);

// Without a name, the 2.5 module's report: "cutweave.txt" in the current
// directory, whole or not at all, an earlier one emptied when it cannot be
// written, and no error. With one, as the VapourSynth module writes it: the
// same bytes, whole or not at all, and a file that cannot be written is a
// CallError naming it, leaving no earlier report under its name.
void WriteReport(std::span<const AlignedPair> pairs, const std::optional<std::string>& fileName);

}  // namespace cutweave::avisynthplus
