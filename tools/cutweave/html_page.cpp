// Builds the report page as one string; the page holds no script.
#include "tools/cutweave/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "cutweave/report.h"
#include "tools/cutweave/path_plot.h"
#include "tools/cutweave/review_mark.h"

namespace cutweave {
namespace {

// Nothing may leave the report's folder: no network, no fonts, no scripts.
constexpr std::string_view ContentSecurityPolicy =
    "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'";

constexpr std::string_view Style = R"(
body { font: 14px/1.4 sans-serif; margin: 12px; color: #222; background: #fafafa; }
h1 { font-size: 1.4em; margin: 0 0 .5em; }
.overview { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; }
.summary td, .summary th { padding: 2px 12px 2px 0; text-align: left; vertical-align: top; }
.summary td.file { max-width: 22em; overflow-wrap: anywhere; }
figure.plot { margin: 0; max-width: 460px; }
.path-plot { background: #fff; border: 1px solid #ccc; max-width: 100%; height: auto; }
.path-plot .axes rect { fill: none; stroke: #999; }
.path-plot .axes text { font-size: 13px; fill: #444; }
.path-plot line { stroke-width: 3; stroke-linecap: butt; }
.path-plot .match line { stroke: #1f6fb4; }
.path-plot .merge line { stroke: #e07b00; }
.path-plot .skip line { stroke: #8a55b5; stroke-width: 6; }
.path-plot .review line { stroke: #d62728; }
.path-plot a:hover line { stroke-width: 7; }
.legend { list-style: none; padding: 0; margin: .3em 0 0; display: flex; flex-wrap: wrap; gap: .3em 1.2em; }
.legend .swatch { display: inline-block; width: 1.6em; height: 4px; vertical-align: middle; margin-right: .4em; }
.legend .match .swatch { background: #1f6fb4; }
.legend .merge .swatch { background: #e07b00; }
.legend .skip .swatch { background: #8a55b5; height: 7px; }
.legend .review .swatch { background: #d62728; }
.marked { margin: 1em 0; }
.marked a { margin-right: .5em; }
table.rows { border-collapse: collapse; width: 100%; }
table.rows th { position: sticky; top: 0; background: #eee; z-index: 1; }
table.rows td, table.rows th { border-bottom: 1px solid #ddd; padding: 3px 4px; vertical-align: middle; }
table.rows td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.rows td.kind { white-space: nowrap; }
table.rows .time { display: block; color: #666; font-size: 12px; }
table.rows td.samples { width: 30%; }
.strip { display: flex; gap: 2px; max-width: 520px; }
.strip img { flex: 1 1 0; min-width: 0; width: 0; height: auto; background: #000; }
.strip.absent { align-items: center; justify-content: center; background: repeating-linear-gradient(45deg, #eee 0 8px, #e2e2e2 8px 16px); border: 1px dashed #999; color: #555; font-size: 12px; }
tr.review, tr.picture-mark { background: #fde7e7; }
tr.review td.kind::after { content: " review"; color: #d62728; font-weight: bold; }
td.pictures .mark { display: block; color: #d62728; font-weight: bold; white-space: nowrap; }
ul.warnings { background: #fff4e0; border-left: 4px solid #e08a00; padding: 0.4em 0.4em 0.4em 1.6em; }
.one-sided { margin: 1em 0; }
.one-sided a { margin-right: .5em; }
.one-sided span { margin-right: 1em; }
p.note { color: #555; font-size: 90%; }
tr:target { outline: 2px solid #1f6fb4; }
)";

// A time as H:MM:SS.mmm.
std::string Timecode(double seconds) {
  // Rounding to whole milliseconds before splitting lets the carry run through: 59.9996 seconds
  // become 60000 ms and read 0:01:00.000, not 0:00:59 with a four-digit fraction. Negative times
  // read as zero.
  const auto milliseconds = static_cast<long long>(std::llround(std::max(seconds, 0.0) * 1000));
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", milliseconds / 3'600'000,
                milliseconds / 60'000 % 60, milliseconds / 1000 % 60, milliseconds % 1000);
  return text;
}

// The frame range, with start and end times below it when the clip has a frame rate. An absent
// scene gives an empty cell.
std::string SceneCell(bool present, const Scene& scene, const MapClip& clip) {
  if (!present) return {};
  std::string html = InclusiveRange(scene);
  if (clip.fpsNumerator != 0 && clip.fpsDenominator != 0) {
    html += "<span class=\"time\">" + Timecode(clip.Seconds(scene.start)) + "–" + Timecode(clip.Seconds(scene.end)) +
            "</span>";
  }
  return html;
}

// A zero in either part of the rate means unknown, which also keeps the division below from
// dividing by zero. 30000/1001 reads "29.970 fps (30000/1001)".
std::string RateText(const MapClip& clip) {
  if (clip.fpsNumerator == 0 || clip.fpsDenominator == 0) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.3f fps (%u/%u)", static_cast<double>(clip.fpsNumerator) / clip.fpsDenominator,
                clip.fpsNumerator, clip.fpsDenominator);
  if (!clip.timestamps) return text;
  // A variable rate's mean says little of when a frame shows; the timecodes follow the timestamps.
  return std::string(text) + (clip.timestampFile.empty()
                                  ? ", times from its frame timestamps"
                                  : ", times from the timestamp file " + EscapeHtml(clip.timestampFile));
}

// Two columns of facts, one for each clip. File and list names come from outside the program and
// are escaped here.
std::string ClipTable(const HtmlPageContext& context) {
  const MapClip& first = context.clips.first;
  const MapClip& second = context.clips.second;
  // Puts both values in as they are, so the caller must escape any text that may hold markup
  // characters.
  const auto row = [](const char* name, const std::string& a, const std::string& b, const char* cell = "") {
    return std::string("<tr><th>") + name + "</th><td" + cell + ">" + a + "</td><td" + cell + ">" + b + "</td></tr>";
  };
  std::string html = "<table class=\"summary clips\"><tr><th></th><th>first clip</th><th>second clip</th></tr>";
  html += row("file", EscapeHtml(first.name), EscapeHtml(second.name), " class=\"file\"");
  html += row("scene list", EscapeHtml(context.firstName), EscapeHtml(context.secondName), " class=\"file\"");
  html += row("frame rate", RateText(first), RateText(second));
  // The duration is the time of the frame number one past the last, that is, where the last frame
  // ends.
  html += row("duration", Timecode(first.Seconds(first.frames)) + " (" + std::to_string(first.frames) + " frames)",
              Timecode(second.Seconds(second.frames)) + " (" + std::to_string(second.frames) + " frames)");
  html += "</table>";
  return html;
}

constexpr std::string_view Legend =
    "<ul class=\"legend\"><li class=\"match\"><span class=\"swatch\"></span>match</li>"
    "<li class=\"merge\"><span class=\"swatch\"></span>merge</li>"
    "<li class=\"skip\"><span class=\"swatch\"></span>scene in one clip only (bar beside its axis)</li>"
    "<li class=\"review\"><span class=\"swatch\"></span>marked for review</li></ul>";

// Rows beyond the end of `checks` have no mark, so the page can be built without picture checks.
// The other functions ask through here rather than index the span themselves.
PictureMark MarkOf(std::span<const RowPictureCheck> checks, std::size_t row) {
  return row < checks.size() ? checks[row].mark : PictureMark::None;
}

// "pictures differ" for the mark named "pictures-differ".
std::string MarkText(PictureMark mark) {
  std::string text(PictureMarkName(mark));
  std::replace(text.begin(), text.end(), '-', ' ');
  return text;
}

// Links to every marked row, so that a long table need not be scrolled through.
std::string MarkedIndex(const Alignment& summary, std::span<const RowPictureCheck> checks) {
  std::string links;
  std::size_t count = 0;
  for (std::size_t k = 0; k < summary.rows.size(); ++k) {
    const PictureMark mark = MarkOf(checks, k);
    // Either sign puts a row in the list: the alignment's own need for review or a picture mark.
    // Summary counts by the same test, so the two numbers agree as long as both are changed
    // together.
    if (!NeedsReview(summary.rows[k]) && mark == PictureMark::None) continue;
    // The target is the id TableRow gives the row, and the tr:target style outlines it after the
    // jump. Only a picture mark is spelled out in brackets.
    links += "<a href=\"#row-" + std::to_string(k) + "\">" + std::to_string(k) +
             (mark == PictureMark::None ? std::string() : " (" + MarkText(mark) + ")") + "</a>";
    ++count;
  }
  if (count == 0) return "<p class=\"marked\">No row is marked for review.</p>";
  return "<p class=\"marked\">Marked for review (" + std::to_string(count) + "): " + links + "</p>";
}

// Links to the scenes only one clip has, by clip: what one version cut or added.
std::string OneSidedIndex(const Alignment& summary) {
  std::string first, second;
  std::size_t count = 0;
  for (std::size_t k = 0; k < summary.rows.size(); ++k) {
    const RowKind kind = summary.rows[k].kind;
    if (kind != RowKind::FirstOnly && kind != RowKind::SecondOnly) continue;
    (kind == RowKind::FirstOnly ? first : second) +=
        "<a href=\"#row-" + std::to_string(k) + "\">" + std::to_string(k) + "</a>";
    ++count;
  }
  if (count == 0) return "<p class=\"one-sided\">Every scene has a counterpart.</p>";
  std::string html = "<p class=\"one-sided\">In one clip only (" + std::to_string(count) + "):";
  if (!first.empty()) html += " <span>first clip " + first + "</span>";
  if (!second.empty()) html += " <span>second clip " + second + "</span>";
  return html + "</p>";
}

std::string WarningList(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return "";
  std::string html = "<ul class=\"warnings\">";
  for (const std::string& warning : warnings) html += "<li>" + EscapeHtml(warning) + "</li>";
  return html + "</ul>\n";
}

// What the pictures column measures, for pages of video files, whose rows have it.
std::string PicturesNote(std::span<const RowPictureCheck> checks) {
  if (checks.empty()) return "";
  return "<p class=\"note\">pictures: how far apart the two sides' middle samples look, from 0 for the same "
         "picture to about 50 for unrelated ones; a match or merge above 30 is marked \"pictures differ\", and "
         "two one-sided neighbours of 10 or less \"missed match\".</p>\n";
}

// A missing value gives an empty cell, which keeps it apart from a real 0.
std::string NumberCell(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

std::string Summary(const Alignment& summary, const HtmlPageContext& context, std::span<const RowPictureCheck> checks) {
  std::map<RowKind, std::size_t> counts;
  std::size_t review = 0;
  for (std::size_t k = 0; k < summary.rows.size(); ++k) {
    ++counts[summary.rows[k].kind];
    // A row that needs review and also has a picture mark counts once.
    if (NeedsReview(summary.rows[k]) || MarkOf(checks, k) != PictureMark::None) ++review;
  }
  std::string html = ClipTable(context) + "<table class=\"summary\">";
  html += "<tr><th>rows</th><td>" + std::to_string(summary.rows.size()) + "</td></tr>";
  // The list is fixed rather than taken from the map, so a kind without rows still gets its line:
  // counts[kind] creates a 0 for it.
  for (RowKind kind : {RowKind::Match, RowKind::MergeFirst, RowKind::MergeSecond, RowKind::FirstOnly,
                       RowKind::SecondOnly}) {
    html += "<tr><th>";
    html += RowKindName(kind);
    html += "</th><td class=\"count-" + std::string(RowKindName(kind)) + "\">" + std::to_string(counts[kind]) +
            "</td></tr>";
  }
  html += "<tr><th>marked for review</th><td>" + std::to_string(review) + "</td></tr>";
  html += "<tr><th>total cost</th><td class=\"total-cost\">" + std::to_string(summary.totalCost) + "</td></tr>";
  html += "<tr><th>skipcost</th><td>" + std::to_string(summary.costs.skipcost) + "</td></tr>";
  html += "<tr><th>mergecost</th><td>" + std::to_string(summary.costs.mergecost) + "</td></tr>";
  html += "</table>";
  return html;
}

// Writes one side's four samples, files[from] to files[from + 3]. `from` is 0 for the first clip
// and 4 for the second.
std::string Samples(bool present, const RowThumbnails& files, std::size_t from, const char* side,
                    const HtmlPageContext& context) {
  if (!present) {
    // As tall as the four thumbnails would be, so that rows keep one height.
    return "<td class=\"samples\"><div class=\"strip absent\" style=\"aspect-ratio: " +
           std::to_string(4 * context.thumbnailWidth) + " / " + std::to_string(context.thumbnailHeight) +
           "\">no scene in the " + side + " clip</div></td>";
  }
  // The 6 stands for the three 2-pixel gaps of the strip style: four thumbnails of 160 pixels give
  // 646. This inline limit overrides the style sheet's 520 pixels, so thumbnails are not stretched
  // beyond their own size.
  std::string html = "<td class=\"samples\"><div class=\"strip\" style=\"max-width: " +
                     std::to_string(4 * context.thumbnailWidth + 6) + "px\">";
  for (std::size_t e = from; e < from + 4; ++e) {
    // Lazy loading lets the browser put off pictures far from the view, which matters with eight
    // to a row. The width and height tell it their shape before they load, so the table does not
    // jump.
    html += "<img src=\"" + EscapeHtml(files[e]) + "\" loading=\"lazy\" width=\"" +
            std::to_string(context.thumbnailWidth) + "\" height=\"" + std::to_string(context.thumbnailHeight) +
            "\" alt=\"" + side + " sample " + std::to_string(e - from) + "\">";
  }
  html += "</div></td>";
  return html;
}

// Without a check the cell is still written, empty, to keep the later columns in place. Distance
// and mark are shown independently of each other.
std::string PicturesCell(std::span<const RowPictureCheck> checks, std::size_t row) {
  if (row >= checks.size()) return "<td class=\"num pictures\"></td>";
  const RowPictureCheck& check = checks[row];
  std::string html = "<td class=\"num pictures\">" + NumberCell(check.distance);
  if (check.mark != PictureMark::None) html += "<span class=\"mark\">" + MarkText(check.mark) + "</span>";
  return html + "</td>";
}

// A refined row's frame-exact shift and trims, on a line of their own.
std::string RefinedShift(std::span<const std::optional<RowRefinement>> refinements, std::size_t index) {
  if (index >= refinements.size() || !refinements[index]) return {};
  const RowRefinement& refined = *refinements[index];
  return "<br><span class=\"refined\" title=\"the shift at which the frames look most alike; trims: frames one "
         "version lacks at the head and the tail, positive where the second lacks them\">exact " +
         std::to_string(refined.refinedShift) + ", trims " + std::to_string(refined.headTrim) + " / " +
         std::to_string(refined.tailTrim) + "</span>";
}

std::string TableRow(std::size_t index, const AlignmentRow& row, const RowThumbnails& files,
                     const HtmlPageContext& context, std::span<const RowPictureCheck> checks) {
  const std::string k = std::to_string(index);
  std::string html = "<tr class=\"row";
  if (NeedsReview(row)) html += " review";
  if (MarkOf(checks, index) != PictureMark::None) html += " picture-mark";
  html += "\" id=\"row-" + k + "\">";
  html += "<td class=\"num\">" + k + "</td>";
  html += "<td class=\"kind\">" + std::string(RowKindName(row.kind)) + "</td>";
  html += "<td class=\"num\">" + SceneCell(row.pair.hasFirst, row.pair.first, context.clips.first) + "</td>";
  html += "<td class=\"num\">" + SceneCell(row.pair.hasSecond, row.pair.second, context.clips.second) + "</td>";
  html += "<td class=\"num\">" + NumberCell(Shift(row.pair)) + RefinedShift(context.refinements, index) + "</td>";
  html += "<td class=\"num\">" + std::to_string(row.cost) + "</td>";
  html += "<td class=\"num\">" + NumberCell(row.d) + "</td>";
  html += PicturesCell(checks, index);
  html += Samples(row.pair.hasFirst, files, 0, "first", context);
  html += Samples(row.pair.hasSecond, files, 4, "second", context);
  html += "</tr>\n";
  return html;
}

}  // namespace

// Handles each input character once, so the ampersands it adds are not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". With both kinds of quote covered, the result fits quoted attributes as
// well as text. Bytes of UTF-8 characters pass unchanged, as none of them equals an ASCII
// character.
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

std::string HtmlReportPage(const Alignment& summary, std::span<const RowThumbnails> thumbnails,
                           const HtmlPageContext& context, std::span<const RowPictureCheck> checks) {
  if (thumbnails.size() != summary.rows.size()) {
    throw std::invalid_argument("The report page needs the thumbnails of every row.");
  }
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
  html += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(ContentSecurityPolicy) + "\">\n";
  html += "<title>Cutweave alignment</title>\n<style>";
  html += Style;
  html += "</style></head>\n<body>\n<h1>Cutweave alignment</h1>\n";
  html += WarningList(context.warnings);
  html += "<div class=\"overview\">" + Summary(summary, context, checks) + "\n<figure class=\"plot\">" +
          PathPlotSvg(summary.rows) + std::string(Legend) + "</figure></div>\n";
  html += MarkedIndex(summary, checks) + "\n" + OneSidedIndex(summary) + "\n" + PicturesNote(checks);
  html += "<table class=\"rows\"><thead><tr><th>row</th><th>kind</th><th>first frames</th><th>second frames</th>"
          "<th>shift</th><th>cost</th><th>d</th><th title=\"how far the closest middle samples are apart: 0 the same picture, about 50 unrelated ones\">"
          "pictures</th><th>first clip samples</th><th>second clip samples</th></tr></thead>"
          "<tbody>\n";
  for (std::size_t k = 0; k < summary.rows.size(); ++k) {
    html += TableRow(k, summary.rows[k], thumbnails[k], context, checks);
  }
  html += "</tbody></table>\n</body></html>\n";
  return html;
}

}  // namespace cutweave
