// Builds the report page as one string; the page holds no script.
#include "tools/cutweave/html_page.h"

#include <cstddef>
#include <map>
#include <stdexcept>

#include "tools/cutweave/path_plot.h"

namespace cutweave {
namespace {

// Nothing may leave the report's folder: no network, no fonts, no scripts.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'";

constexpr std::string_view kStyle = R"(
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #222; background: #fafafa; }
h1 { font-size: 1.4em; margin: 0 0 .5em; }
.overview { display: flex; gap: 2em; align-items: flex-start; }
.summary td, .summary th { padding: 2px 12px 2px 0; text-align: left; }
.path-plot { background: #fff; border: 1px solid #ccc; margin: 0 0 1em; }
.path-plot .axes rect { fill: none; stroke: #999; }
.path-plot .axes text { font-size: 13px; fill: #444; }
.path-plot line { stroke-width: 3; stroke-linecap: butt; }
.path-plot .match line { stroke: #1f6fb4; }
.path-plot .merge line { stroke: #e07b00; }
.path-plot .skip line { stroke: #8a55b5; stroke-width: 6; }
.path-plot .review line { stroke: #d62728; }
.path-plot a:hover line { stroke-width: 7; }
table.rows { border-collapse: collapse; }
table.rows th { position: sticky; top: 0; background: #eee; }
table.rows td, table.rows th { border-bottom: 1px solid #ddd; padding: 3px 6px; vertical-align: middle; white-space: nowrap; }
table.rows td.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.review { background: #fde7e7; }
tr.review td.kind::after { content: " review"; color: #d62728; font-weight: bold; }
tr:target { outline: 2px solid #1f6fb4; }
td.samples img { display: inline-block; margin-right: 2px; object-fit: contain; background: #000; }
)";

std::string SceneCell(bool present, const Scene& scene) {
  return present ? InclusiveRange(scene) : std::string();
}

std::string NumberCell(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

std::string Summary(const AlignmentSummary& summary, const HtmlPageContext& context) {
  std::map<RowKind, std::size_t> counts;
  std::size_t review = 0;
  for (const AlignmentRow& row : summary.rows) {
    ++counts[row.kind];
    if (NeedsReview(row)) ++review;
  }
  std::string html = "<table class=\"summary\">";
  html += "<tr><th>first scene list</th><td>" + EscapeHtml(context.firstName) + "</td></tr>";
  html += "<tr><th>second scene list</th><td>" + EscapeHtml(context.secondName) + "</td></tr>";
  html += "<tr><th>rows</th><td>" + std::to_string(summary.rows.size()) + "</td></tr>";
  for (RowKind kind : {RowKind::Match, RowKind::MergeFirst, RowKind::MergeSecond, RowKind::FirstOnly,
                       RowKind::SecondOnly}) {
    html += "<tr><th>";
    html += RowKindName(kind);
    html += "</th><td class=\"count-" + std::string(RowKindName(kind)) + "\">" + std::to_string(counts[kind]) +
            "</td></tr>";
  }
  html += "<tr><th>marked for review</th><td>" + std::to_string(review) + "</td></tr>";
  html += "<tr><th>total cost</th><td class=\"total-cost\">" + std::to_string(summary.totalCost) + "</td></tr>";
  html += "<tr><th>skipcost</th><td>" + std::to_string(summary.skipcost) + "</td></tr>";
  html += "<tr><th>mergecost</th><td>" + std::to_string(summary.mergecost) + "</td></tr>";
  html += "</table>";
  return html;
}

std::string Samples(const RowThumbnails& files, std::size_t from, const char* side, const HtmlPageContext& context) {
  std::string html = "<td class=\"samples\">";
  for (std::size_t e = from; e < from + 4; ++e) {
    html += "<img src=\"" + EscapeHtml(files[e]) + "\" loading=\"lazy\" width=\"" +
            std::to_string(context.thumbnailWidth) + "\" height=\"" + std::to_string(context.thumbnailHeight) +
            "\" alt=\"" + side + " sample " + std::to_string(e - from) + "\">";
  }
  html += "</td>";
  return html;
}

std::string TableRow(std::size_t index, const AlignmentRow& row, const RowThumbnails& files,
                     const HtmlPageContext& context) {
  const std::string k = std::to_string(index);
  std::string html = "<tr class=\"row";
  if (NeedsReview(row)) html += " review";
  html += "\" id=\"row-" + k + "\">";
  html += "<td class=\"num\">" + k + "</td>";
  html += "<td class=\"kind\">" + std::string(RowKindName(row.kind)) + "</td>";
  html += "<td class=\"num\">" + SceneCell(row.pair.hasFirst, row.pair.first) + "</td>";
  html += "<td class=\"num\">" + SceneCell(row.pair.hasSecond, row.pair.second) + "</td>";
  html += "<td class=\"num\">" + NumberCell(Shift(row.pair)) + "</td>";
  html += "<td class=\"num\">" + std::to_string(row.cost) + "</td>";
  html += "<td class=\"num\">" + NumberCell(row.d) + "</td>";
  html += Samples(files, 0, "first", context);
  html += Samples(files, 4, "second", context);
  html += "</tr>\n";
  return html;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string HtmlReportPage(const AlignmentSummary& summary, std::span<const RowThumbnails> thumbnails,
                           const HtmlPageContext& context) {
  if (thumbnails.size() != summary.rows.size()) {
    throw std::invalid_argument("The report page needs the thumbnails of every row.");
  }
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
  html += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kContentSecurityPolicy) + "\">\n";
  html += "<title>Cutweave alignment</title>\n<style>";
  html += kStyle;
  html += "</style></head>\n<body>\n<h1>Cutweave alignment</h1>\n";
  html += "<div class=\"overview\">" + Summary(summary, context) + "\n" + PathPlotSvg(summary.rows) + "</div>\n";
  html += "<table class=\"rows\"><thead><tr><th>row</th><th>kind</th><th>first frames</th><th>second frames</th>"
          "<th>shift</th><th>cost</th><th>d</th><th>first clip samples</th><th>second clip samples</th></tr></thead>"
          "<tbody>\n";
  for (std::size_t k = 0; k < summary.rows.size(); ++k) {
    html += TableRow(k, summary.rows[k], thumbnails[k], context);
  }
  html += "</tbody></table>\n</body></html>\n";
  return html;
}

}  // namespace cutweave
