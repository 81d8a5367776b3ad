// What the run checks before the alignment: files kept apart, clips that fit one stream, lists that fit their clips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/plugin_interface.h"
#include "tools/cutweave/command_line.h"

namespace cutweave {

// Every output the run writes must be a file of its own, apart from every
// input, and the HTML report's folder a folder. Throws CommandError.
void CheckFiles(const CutweaveOptions& options, const std::string& pluginPath);

// Refuses, before anything is written, pages of the contact sheet beyond
// the first that are the same file as an input or another output.
void CheckSheetPagesApart(const CutweaveOptions& options, const std::vector<std::string>& pages);

// The paths of every file the run names, inputs and outputs, for the HTML
// report to keep clear of (the plug-in only when named with --plugin).
std::vector<std::string> FilesOfTheRun(const CutweaveOptions& options);

// A Y4M stream holds frames of one size and format, the first clip's; a
// second clip whose frames differ is refused (CommandError) before any
// output is touched, rather than at its first frame. A first clip that is
// not YV12 is the plug-in's to refuse, on its first frame request.
void CheckClipsFitOneStream(const PClip& first, const PClip& second);

// What would make an output fail after the plug-in has replaced the report,
// checked before the call (CommandError): frames wanted of a first clip that
// is not YV12, thumbnails of frames smaller than 2x2, a JSON map that would
// name a file whose name is not UTF-8.
void CheckOutputsCanBeMade(const CutweaveOptions& options, const PClip& first);

// Lists that do not fit their clips or each other get a warning each, on
// standard error, before the alignment runs.
void WarnOfMisfits(const CutweaveOptions& options, std::int64_t firstTotal, const PClip& first,
                   std::int64_t secondTotal, const PClip& second);

// The warning of a report whose rows mostly have one side only, or nothing;
// the lists are read again only then, to tell an over-split list from
// swapped ones.
std::optional<std::string> MatchWarning(const std::string& firstListName, const std::string& firstReadable,
                                        const std::string& secondListName, const std::string& secondReadable,
                                        std::int64_t rows, std::int64_t rowsWithBothSides);

}  // namespace cutweave
