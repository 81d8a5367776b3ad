// Writes the alignment as a remap file for other tools: CSV, or JSON for a name ending in ".json".
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>

#include "cutweave/alignment.h"
#include "tools/cutweave/map_timing.h"
#include "tools/cutweave/picture_marks.h"
#include "tools/cutweave/shift_refinement.h"

namespace cutweave {

// The frame-exact shifts of --pictures, one entry per row, or none at all.
// Given, the CSV gains the columns refined_shift, refined_shift_seconds,
// head_trim and tail_trim (empty for a row without), and each refined JSON
// row the keys of those names (see RowRefinement); refined_shift_seconds is
// measured at the first frame both versions show.
using RowRefinements = std::span<const std::optional<RowRefinement>>;

// One line "# total_cost=T skipcost=S mergecost=M", by durations a line
// "# align_by=time", a line "# first ..." and
// "# second ..." naming each clip with its rate and frame count (and, when
// its seconds come from timestamps, "seconds_from=timestamps" and the
// timestamp file, if one was given), a line
// "# warning TEXT" per warning of the run,
// "# offset ..." per run of matches with one shift, the column names, then one
// line per row: row, kind, the first side's start, end and last frame, the
// same for the second side, shift, cost, d, then both sides' start and end in
// seconds and the shift in seconds, then the picture distance and mark.
// Fields of an absent side, the shifts and d of a one-sided row and the
// picture fields of an unchecked row are empty.
void WriteMapCsv(const Alignment& summary, const MapClips& clips, std::ostream& out,
                 std::span<const RowPictureCheck> checks = {}, MapAlignedBy alignedBy = MapAlignedBy::Frames,
                 std::span<const std::string> warnings = {},
                 RowRefinements refinements = {});

// An object with total_cost, skipcost, mergecost, by durations align_by
// "time", first_clip and second_clip
// (name, scene_list, fps_numerator, fps_denominator, fps, frames, seconds;
// seconds_from "timestamps" and timestamp_file where the seconds come from them),
// warnings (the run's warnings as sentences, [] for none), offsets (first_row, last_row, shift, shift_seconds) and rows: one object per
// row with row, kind, first and second ({start, end, last, start_seconds,
// end_seconds} or null), shift, shift_seconds, cost and d (null for a
// one-sided row), picture_distance and picture_mark (null when unchecked or
// unmarked).
void WriteMapJson(const Alignment& summary, const MapClips& clips, std::ostream& out,
                  std::span<const RowPictureCheck> checks = {}, MapAlignedBy alignedBy = MapAlignedBy::Frames,
                  std::span<const std::string> warnings = {},
                 RowRefinements refinements = {});

// Throws std::runtime_error naming the map and the name when `file` ends in
// ".json" and one of `names` (the files the map will name) is not UTF-8,
// which JSON text cannot hold; so a run can refuse before it writes anything.
void CheckNamesFitTheMap(const std::filesystem::path& file, std::span<const std::string> names);

// Writes JSON when `file` ends in ".json" (in any case), CSV otherwise, whole
// or not at all ("-" is standard output); the checks of the pictures, when
// given, are one per row. Throws OutputFileError naming the file when it
// cannot be written.
void WriteMapFile(const Alignment& summary, const MapClips& clips, const std::filesystem::path& file,
                  std::span<const RowPictureCheck> checks = {}, MapAlignedBy alignedBy = MapAlignedBy::Frames,
                  std::span<const std::string> warnings = {},
                 RowRefinements refinements = {});

}  // namespace cutweave
