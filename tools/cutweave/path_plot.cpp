// Draws the path plot with coordinates computed here, so the SVG needs no scaling transform.
#include "tools/cutweave/path_plot.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "tools/cutweave/review_mark.h"

namespace cutweave {
namespace {

constexpr double PlotSize = 560;   // pixels of each axis
constexpr double Margin = 56;      // room for the axis names and the skip bars
constexpr double SkipBarOffset = 10;
constexpr double ShownSize = 440;  // the plot's size on the page; the drawing scales to it

// The frame range one axis shows.
struct AxisRange {
  // Starts inside out, so the first scene included sets both ends, and low > high still means that
  // none was.
  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  std::int64_t high = std::numeric_limits<std::int64_t>::min();

  void Include(const Scene& scene) {
    low = std::min({low, std::int64_t{scene.start}, std::int64_t{scene.end}});
    high = std::max({high, std::int64_t{scene.start}, std::int64_t{scene.end}});
  }
  // Must run before Fraction, which would otherwise divide by zero. A range without scenes becomes
  // 0 to 1, and a single frame 7 becomes 7 to 8.
  void Settle() {
    if (low > high) low = high = 0;
    if (high == low) high = low + 1;
  }
  // The frame's place along the axis, from 0 at low to 1 at high: in a range of 100 to 300, frame
  // 150 gives 0.25.
  double Fraction(std::int64_t frame) const {
    return static_cast<double>(frame - low) / static_cast<double>(high - low);
  }
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The constructor reads all rows before anything is drawn, because each coordinate depends on the
// lowest and highest frame of its axis. After that the ranges stay fixed.
class Plot {
 public:
  explicit Plot(std::span<const AlignmentRow> rows) {
    for (const AlignmentRow& row : rows) {
      // An absent side is left out, so the scene values it holds cannot stretch the axis.
      if (row.pair.hasFirst) across_.Include(row.pair.first);
      if (row.pair.hasSecond) up_.Include(row.pair.second);
    }
    across_.Settle();
    up_.Settle();
  }

  // A fraction of 0.25 lands at 56 + 0.25 * 560 = 196.0.
  std::string X(std::int64_t frame) const { return Number(Margin + across_.Fraction(frame) * PlotSize); }
  // SVG's y grows downwards, so the fraction is flipped to make later frames stand higher: 0.25
  // lands at 56 + 0.75 * 560 = 476.0.
  std::string Y(std::int64_t frame) const { return Number(Margin + (1 - up_.Fraction(frame)) * PlotSize); }

  std::string Line(const std::string& x1, const std::string& y1, const std::string& x2, const std::string& y2) const {
    return "<line x1=\"" + x1 + "\" y1=\"" + y1 + "\" x2=\"" + x2 + "\" y2=\"" + y2 + "\"/>";
  }

  std::string Shape(const AlignmentRow& row) const {
    const AlignedPair& pair = row.pair;
    if (pair.hasFirst && pair.hasSecond) {
      return Line(X(pair.first.start), Y(pair.second.start), X(pair.first.end), Y(pair.second.end));
    }
    // A skip moves the path along one clip only; its bar sits outside the
    // plot beside that clip's axis.
    if (pair.hasFirst) {
      // 626.0, just below the plot's bottom edge at 616.
      const std::string y = Number(Margin + PlotSize + SkipBarOffset);
      return Line(X(pair.first.start), y, X(pair.first.end), y);
    }
    // 46.0, just left of the plot's left edge at 56.
    const std::string x = Number(Margin - SkipBarOffset);
    return Line(x, Y(pair.second.start), x, Y(pair.second.end));
  }

  std::string Axes() const {
    const std::string left = Number(Margin), right = Number(Margin + PlotSize);
    const std::string top = Number(Margin), bottom = Number(Margin + PlotSize);
    std::string svg = "<g class=\"axes\">";
    svg += "<rect x=\"" + left + "\" y=\"" + top + "\" width=\"" + Number(PlotSize) + "\" height=\"" +
           Number(PlotSize) + "\"/>";
    svg += "<text x=\"" + Number(Margin + PlotSize / 2) + "\" y=\"" + Number(Margin + PlotSize + 40) +
           "\" text-anchor=\"middle\">first clip frame</text>";
    // The text is rotated about its own origin, so the translation alone places it, and it reads
    // upwards.
    svg += "<text transform=\"translate(" + Number(Margin - 40) + " " + Number(Margin + PlotSize / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">second clip frame</text>";
    // The anchors make the two labels grow inwards from the plot's corners. They sit at 642, clear
    // of the skip bars at 626.
    svg += Label(left, Number(Margin + PlotSize + 26), "start", across_.low);
    svg += Label(right, Number(Margin + PlotSize + 26), "end", across_.high);
    // Right-aligned at 40, so long frame numbers grow away from the skip bars at 46.
    svg += Label(Number(Margin - 16), bottom, "end", up_.low);
    svg += Label(Number(Margin - 16), Number(Margin + 12), "end", up_.high);
    svg += "</g>";
    return svg;
  }

 private:
  static std::string Label(const std::string& x, const std::string& y, const char* anchor, std::int64_t frame) {
    return "<text class=\"tick\" x=\"" + x + "\" y=\"" + y + "\" text-anchor=\"" + anchor + "\">" +
           std::to_string(frame) + "</text>";
  }

  AxisRange across_;
  AxisRange up_;
};

// The final return covers a value outside the named kinds.
const char* ShapeClass(const AlignmentRow& row) {
  switch (row.kind) {
    case RowKind::Match: return "match";
    case RowKind::MergeFirst:
    case RowKind::MergeSecond: return "merge";
    case RowKind::FirstOnly:
    case RowKind::SecondOnly: return "skip";
  }
  return "match";
}

}  // namespace

// With no rows this still gives a valid drawing, with axes from 0 to 1 and an empty path group.
std::string PathPlotSvg(std::span<const AlignmentRow> rows) {
  const Plot plot(rows);
  // 560 + 2 * 56 = 672.0 units, which the viewBox scales down to 440 pixels.
  const std::string size = Number(PlotSize + 2 * Margin);
  std::string svg = "<svg class=\"path-plot\" viewBox=\"0 0 " + size + " " +
                    size + "\" width=\"" + Number(ShownSize) + "\" height=\"" + Number(ShownSize) +
                    "\" role=\"img\" aria-label=\"Alignment path\">";
  svg += plot.Axes();
  svg += "<g class=\"path\">";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const AlignmentRow& row = rows[k];
    // The zero-based position in `rows` is the link target, so the page's row anchors must count
    // the same way.
    const std::string index = std::to_string(k);
    svg += "<a class=\"plot-row ";
    svg += ShapeClass(row);
    // The class attribute is still open here, hence the leading space; the next append closes it.
    if (NeedsReview(row)) svg += " review";
    svg += "\" href=\"#row-" + index + "\"><title>row " + index + ": ";
    svg += RowKindName(row.kind);
    // The title comes first inside the link, where browsers show it as the shape's tooltip.
    svg += "</title>" + plot.Shape(row) + "</a>";
  }
  svg += "</g></svg>";
  return svg;
}

}  // namespace cutweave
