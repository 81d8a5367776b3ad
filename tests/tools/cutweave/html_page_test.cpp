// The page text: one plot link and one table row per row, review marks, escaping, nothing to fetch from outside.
#include "tools/cutweave/html_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tools/cutweave/path_plot.h"

namespace cutweave {
namespace {

// Checks the generated report page and path plot as plain text, by searching for exact pieces of
// markup and counting them. ThreeRows and Thumbnails build the small alignment and the image names
// that the tests feed to HtmlReportPage, and the expected numbers are worked out from those two,
// so a change in either reaches many tests. Count does the counting; it moves on by one character
// after a hit, so overlapping hits count too. The searches depend on attribute order and spacing,
// and a mere change of markup can fail them.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// One match, one scene missing from the second clip and one merge. Ranges exclude their end, and
// each clip's ranges join without a gap: 0 to 100, 100 to 110, 110 to 300 in the first. The
// merge's -10 is its second start less its first, 100 - 110.
Alignment ThreeRows() {
  Alignment summary;
  summary.rows = {
      {RowKind::Match, {true, true, {0, 100}, {0, 100}}, 0, 0, {}, {}},
      {RowKind::FirstOnly, {true, false, {100, 110}, {}}, 20, std::nullopt, {}, {}},
      {RowKind::MergeSecond, {true, true, {110, 300}, {100, 300}}, 125, -10, {}, {}},
  };
  // The sum of the row costs: 0 + 20 + 125.
  summary.totalCost = 145;
  summary.costs.skipcost = 20;
  summary.costs.mergecost = 25;
  return summary;
}

// Eight names per row, numbered straight through: row 1 has 8 to 15 and row 2 has 16 to 23. The
// last four of a row belong to the second clip, and they are named even where that side is absent.
std::vector<RowThumbnails> Thumbnails(std::size_t rows) {
  std::vector<RowThumbnails> thumbnails(rows);
  for (std::size_t k = 0; k < rows; ++k) {
    for (std::size_t e = 0; e < 8; ++e) thumbnails[k][e] = "thumbs/" + std::to_string(k * 8 + e) + ".jpg";
  }
  return thumbnails;
}

TEST(HtmlReportPage, HasOnePlotLinkAndOneTableRowPerRow) {
  const Alignment summary = ThreeRows();
  const std::string page = HtmlReportPage(summary, Thumbnails(3), {"tv.txt", "disc.txt", 160, 90});
  EXPECT_EQ(Count(page, "<a class=\"plot-row"), 3u);
  EXPECT_EQ(Count(page, "<tr class=\"row"), 3u);
  for (const char* anchor : {"href=\"#row-0\"", "href=\"#row-2\"", "id=\"row-0\"", "id=\"row-2\""}) {
    EXPECT_EQ(Count(page, anchor), 1u) << anchor;
  }
  // Row 1 is marked for review and has one side only, so both indexes link to it too.
  EXPECT_EQ(Count(page, "href=\"#row-1\""), 3u);
  // Row 1 has no second side: a placeholder stands for its four thumbnails.
  EXPECT_EQ(Count(page, "loading=\"lazy\""), 20u);
  EXPECT_EQ(Count(page, "src=\"thumbs/23.jpg\""), 1u);
  EXPECT_EQ(Count(page, "src=\"thumbs/12.jpg\""), 0u);
  EXPECT_EQ(Count(page, "<div class=\"strip absent\" style=\"aspect-ratio: 640 / 90\">no scene in the second clip</div>"),
            1u);
  EXPECT_NE(page.find("<td class=\"num\">110...299<span class=\"time\">0:00:04.400–0:00:12.000</span></td>"
                      "<td class=\"num\">100...299<span class=\"time\">0:00:04.000–0:00:12.000</span></td>"
                      "<td class=\"num\">-10</td>"),
            std::string::npos);
}

TEST(HtmlReportPage, SummarisesKindsAndCosts) {
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), {"tv.txt", "disc.txt", 160, 90});
  EXPECT_NE(page.find("<td class=\"count-match\">1</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"count-first-only\">1</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"count-merge-second\">1</td>"), std::string::npos);
  // A kind with no rows is still listed, with a zero.
  EXPECT_NE(page.find("<td class=\"count-second-only\">0</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"total-cost\">145</td>"), std::string::npos);
}

TEST(HtmlReportPage, NamesBothClipsWithRatesAndDurationsAndExplainsThePlotsColours) {
  HtmlPageContext context{"tv.txt", "disc.txt", 160, 90};
  context.clips = {{"tv.ts", "tv.txt", 25, 1, 90000, {}, {}}, {"disc.mkv", "disc.txt", 24000, 1001, 86313, {}, {}}};
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), context);
  EXPECT_NE(page.find("<tr><th>file</th><td class=\"file\">tv.ts</td><td class=\"file\">disc.mkv</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><th>frame rate</th><td>25.000 fps (25/1)</td><td>23.976 fps (24000/1001)</td></tr>"),
            std::string::npos);
  // 90000 / 25 is 3600 s exactly; 86313 * 1001 / 24000 is 3599.971 s.
  EXPECT_NE(page.find("<tr><th>duration</th><td>1:00:00.000 (90000 frames)</td><td>0:59:59.971 (86313 frames)</td>"),
            std::string::npos);
  // The closing tags tie the words to the legend, as "match" and "merge" also occur in class names
  // such as count-match.
  for (const char* entry : {"match</li>", "merge</li>", "scene in one clip only", "marked for review</li>"})
    EXPECT_EQ(Count(page, entry), 1u) << entry;
  // Timecodes follow each clip's own rate.
  EXPECT_NE(page.find("100...299<span class=\"time\">0:00:04.171–0:00:12.513</span>"), std::string::npos);
}

// A second clip timed by timestamps, its frames lasting 20 ms up to frame
// 100 and 40 ms after: its timecodes and duration follow them, not its rate.
TEST(HtmlReportPage, TimesAClipByItsTimestampsAndSaysSo) {
  std::vector<std::int64_t> ticks;
  // Both formulas give 2000 at frame 100, so the ticks have no jump. The loop includes 300, one
  // tick more than there are frames, which marks where the last frame ends.
  for (std::int64_t frame = 0; frame <= 300; ++frame) ticks.push_back(frame <= 100 ? 20 * frame : 40 * frame - 2000);
  const auto timestamps = std::make_shared<const FrameTiming>(FrameTiming::Timestamps(ticks, MakeSeconds(1, 1000)));
  HtmlPageContext context{"tv.txt", "vfr.txt", 160, 90};
  // The angle brackets in the name make the test cover escaping here too.
  for (const std::string file : {"", "vfr <times>.txt"}) {
    context.clips = {{"tv.ts", "tv.txt", 25, 1, 300, {}, {}}, {"vfr.mkv", "vfr.txt", 30, 1, 300, timestamps, file}};
    const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), context);
    EXPECT_NE(page.find("<tr><th>frame rate</th><td>25.000 fps (25/1)</td><td>30.000 fps (30/1), times from " +
                        (file.empty() ? std::string("its frame timestamps") : "the timestamp file vfr &lt;times&gt;.txt") +
                        "</td></tr>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<td>0:00:10.000 (300 frames)</td></tr>"), std::string::npos) << page;
    // Frame 100 starts at tick 2000, or 2.000 s; by the rate of 30 it would be 3.333 s.
    EXPECT_NE(page.find("100...299<span class=\"time\">0:00:02.000–0:00:10.000</span>"), std::string::npos) << page;
  }
}

TEST(HtmlReportPage, MarksRowsExpensiveForTheirLength) {
  // The ten-frame skip costs 2 a frame; the match and the merge cost less than 1.
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), {"", "", 160, 90});
  EXPECT_EQ(Count(page, "<tr class=\"row review\""), 1u);
  EXPECT_NE(page.find("<tr class=\"row review\" id=\"row-1\">"), std::string::npos);
  EXPECT_NE(page.find("<p class=\"marked\">Marked for review (1): <a href=\"#row-1\">1</a></p>"), std::string::npos);
  EXPECT_EQ(Count(page, "<a class=\"plot-row skip review\""), 1u);
}

// Two separate reasons mark rows here: row 1 for its cost, row 2 for its pictures. Both count
// towards the total of 2, but only the second kind is named in the index, and it has its own row
// class.
TEST(HtmlReportPage, ShowsThePictureDistancesAndMarksAndIndexesTheMarkedRows) {
  const std::vector<RowPictureCheck> checks = {
      {2, PictureMark::None}, {std::nullopt, PictureMark::None}, {47, PictureMark::PicturesDiffer}};
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), {"", "", 160, 90}, checks);
  EXPECT_NE(page.find("<tr class=\"row picture-mark\" id=\"row-2\">"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"num pictures\">47<span class=\"mark\">pictures differ</span></td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"num pictures\">2</td>"), std::string::npos);
  EXPECT_NE(page.find("Marked for review (2): <a href=\"#row-1\">1</a><a href=\"#row-2\">2 (pictures differ)</a>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><th>marked for review</th><td>2</td></tr>"), std::string::npos);
}

// A refined match shows its frame-exact shift and trims under its shift; a
// page without refinements shows none.
TEST(HtmlReportPage, ShowsTheRefinedShiftAndTrimsOfARefinedRow) {
  HtmlPageContext context{"", "", 160, 90};
  context.refinements = {RowRefinement{-3, 3, 0}, std::nullopt, std::nullopt};
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), context);
  const std::size_t row0 = page.find("id=\"row-0\"");
  const std::size_t refined = page.find("<span class=\"refined\"");
  ASSERT_NE(refined, std::string::npos);
  EXPECT_LT(row0, refined);
  EXPECT_LT(refined, page.find("id=\"row-1\""));
  EXPECT_NE(page.find(">exact -3, trims 3 / 0</span></td>", refined), std::string::npos);
  EXPECT_EQ(page.find("<span class=\"refined\"", refined + 1), std::string::npos) << "only the refined row shows one";
  EXPECT_EQ(HtmlReportPage(ThreeRows(), Thumbnails(3), {"", "", 160, 90}).find("refined"), std::string::npos);
}

// What one version cut or added is one click away, as are the run's warnings;
// the pictures column says what it measures where there are pictures.
TEST(HtmlReportPage, IndexesTheOneSidedRowsAndShowsTheWarnings) {
  HtmlPageContext context{"tv.txt", "disc.txt", 160, 90};
  context.warnings = {"Only <1> of 3 aligned rows match."};
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), context);
  EXPECT_NE(page.find("<p class=\"one-sided\">In one clip only (1): <span>first clip <a href=\"#row-1\">1</a></span></p>"),
            std::string::npos);
  EXPECT_NE(page.find("<ul class=\"warnings\"><li>Only &lt;1&gt; of 3 aligned rows match.</li></ul>"), std::string::npos);
  EXPECT_EQ(page.find("<p class=\"note\">pictures:"), std::string::npos);  // no pictures compared
  Alignment matched = ThreeRows();
  matched.rows.erase(matched.rows.begin() + 1);
  const std::vector<RowPictureCheck> checks = {{2, PictureMark::None}, {3, PictureMark::None}};
  const std::string plain = HtmlReportPage(matched, Thumbnails(2), {"", "", 160, 90}, checks);
  EXPECT_NE(plain.find("<p class=\"one-sided\">Every scene has a counterpart.</p>"), std::string::npos);
  EXPECT_EQ(plain.find("class=\"warnings\""), std::string::npos);
  EXPECT_NE(plain.find("<p class=\"note\">pictures: how far apart"), std::string::npos);
}

TEST(HtmlReportPage, ReferencesNothingOutsideItsFolder) {
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), {"<b>\"tv\"&", "disc", 160, 90});
  EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'; img-src 'self'"), std::string::npos);
  // Catches an absolute address anywhere in the page, also outside the src and href attributes
  // checked below.
  EXPECT_EQ(page.find("://"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&quot;tv&quot;&amp;"), std::string::npos);
  const std::regex reference("(src|href)=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), reference); it != std::sregex_iterator(); ++it) {
    const std::string target = (*it)[2];
    // rfind from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_TRUE(target.rfind("#row-", 0) == 0 || target.rfind("thumbs/", 0) == 0) << target;
  }
}

TEST(HtmlReportPage, RefusesMissingThumbnails) {
  // Two sets of thumbnails for three rows must be refused.
  EXPECT_THROW(HtmlReportPage(ThreeRows(), Thumbnails(2), {}), std::invalid_argument);
}

TEST(PathPlotSvg, DrawsEveryRowOnceAndAnEmptyPathAsAnEmptyPlot) {
  EXPECT_EQ(Count(PathPlotSvg(ThreeRows().rows), "<line"), 3u);
  const std::string empty = PathPlotSvg({});
  EXPECT_EQ(Count(empty, "<line"), 0u);
  // Scaling to a path of no length could divide zero by zero, which would be printed as "nan" in
  // the coordinates.
  EXPECT_EQ(empty.find("nan"), std::string::npos);
}

}  // namespace
}  // namespace cutweave
