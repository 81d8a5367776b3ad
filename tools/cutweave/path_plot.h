// The SVG plot of an alignment path: the first clip's frames across, the second's up.
#pragma once

#include <span>
#include <string>

#include "cutweave/alignment.h"

namespace cutweave {

// An inline <svg> element with one link per row, in row order, each an
// <a class="plot-row" href="#row-K"> around its shape: a segment from the
// row's two starts to its two ends for a match or a merge, and for a skip a
// bar beside the axis of the one clip that has the scene, so that the path
// itself shows the skip as a gap. Rows that NeedsReview picks carry the
// class "review".
std::string PathPlotSvg(std::span<const AlignmentRow> rows);

}  // namespace cutweave
