// The text of the HTML report page: summary, path plot and one table row per aligned row.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cutweave/alignment.h"
#include "tools/cutweave/map_timing.h"
#include "tools/cutweave/picture_marks.h"
#include "tools/cutweave/shift_refinement.h"

namespace cutweave {

// The image files of one row's eight output frames (first side's four
// samples, then the second's), as paths relative to the page.
using RowThumbnails = std::array<std::string, 8>;

// What the page shows besides the rows.
struct HtmlPageContext {
  std::string firstName;    // the first clip's scene list as it was named
  std::string secondName;
  int thumbnailWidth = 128;  // the size every thumbnail is shown at most, in the display aspect
  int thumbnailHeight = 72;
  // Both clips' names, rates and frame counts, for the summary and the
  // timecodes; a clip without a rate shows frame numbers only.
  MapClips clips{{}, {}};
  // The first clip's pixel aspect (width / height of one pixel on screen),
  // which the thumbnails follow; the comparison clip has its shape.
  double pixelAspect = 1.0;
  // The run's warnings, shown above the summary.
  std::vector<std::string> warnings{};
  // The matches' frame-exact shifts and trims (--pictures), one entry per
  // row, or none at all; shown under each refined row's shift.
  std::vector<std::optional<RowRefinement>> refinements{};
};

// A self-contained page: its style is inline and a Content-Security-Policy
// lets it load nothing but images from its own folder. The summary gives
// both clips' files, scene lists, rates and durations, the rows by kind, the
// total cost and both costs; then the path plot with a legend of its colours;
// then the index of the rows marked for review; then a table with one
// <tr class="row"> per row (id "row-K"): index, kind, both frame ranges in
// the report's inclusive form with their timecodes, shift, cost, d and the
// eight thumbnails, loaded lazily, which shrink with the window so that the
// page fits 1,400 pixels. A side without a scene shows a labelled
// placeholder (class "absent") in place of its thumbnails. `thumbnails` holds
// one entry per row; an absent side's entries are not used. `checks`, when
// given (one per row), adds each row's picture distance and marks the rows
// whose pictures disagree or that miss a match (class "picture-mark"); the
// index at the top lists them with the rows marked for their cost.
std::string HtmlReportPage(const Alignment& summary, std::span<const RowThumbnails> thumbnails,
                           const HtmlPageContext& context, std::span<const RowPictureCheck> checks = {});

// `text` with &, <, >, " and ' replaced by character references.
std::string EscapeHtml(std::string_view text);

}  // namespace cutweave
