// The text of the HTML report page: summary, path plot and one table row per aligned row.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "tools/cutweave/alignment_rows.h"

namespace cutweave {

// The image files of one row's eight output frames (first side's four
// samples, then the second's), as paths relative to the page.
using RowThumbnails = std::array<std::string, 8>;

// What the page shows besides the rows.
struct HtmlPageContext {
  std::string firstName;    // the first clip's scene list as it was named
  std::string secondName;
  int thumbnailWidth = 128;  // the size every thumbnail is shown at
  int thumbnailHeight = 72;
};

// A self-contained page: its style is inline and a Content-Security-Policy
// lets it load nothing but images from its own folder. The summary gives the
// rows by kind, the total cost and both costs; then the path plot; then a
// table with one <tr class="row"> per row (id "row-K"): index, kind, both
// frame ranges in the report's inclusive form, shift, cost, d and the eight
// thumbnails, loaded lazily. `thumbnails` holds one entry per row.
std::string HtmlReportPage(const AlignmentSummary& summary, std::span<const RowThumbnails> thumbnails,
                           const HtmlPageContext& context);

// `text` with &, <, >, " and ' replaced by character references.
std::string EscapeHtml(std::string_view text);

}  // namespace cutweave
