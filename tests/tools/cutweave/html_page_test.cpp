// The page text: one plot link and one table row per row, review marks, escaping, nothing to fetch from outside.
#include "tools/cutweave/html_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tools/cutweave/path_plot.h"

namespace cutweave {
namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

AlignmentSummary ThreeRows() {
  AlignmentSummary summary;
  summary.rows = {
      {RowKind::Match, {true, true, {0, 100}, {0, 100}}, 0, 0},
      {RowKind::FirstOnly, {true, false, {100, 110}, {}}, 20, std::nullopt},
      {RowKind::MergeSecond, {true, true, {110, 300}, {100, 300}}, 125, -10},
  };
  summary.totalCost = 145;
  summary.skipcost = 20;
  summary.mergecost = 25;
  return summary;
}

std::vector<RowThumbnails> Thumbnails(std::size_t rows) {
  std::vector<RowThumbnails> thumbnails(rows);
  for (std::size_t k = 0; k < rows; ++k) {
    for (std::size_t e = 0; e < 8; ++e) thumbnails[k][e] = "thumbs/" + std::to_string(k * 8 + e) + ".jpg";
  }
  return thumbnails;
}

TEST(HtmlReportPage, HasOnePlotLinkAndOneTableRowPerRow) {
  const AlignmentSummary summary = ThreeRows();
  const std::string page = HtmlReportPage(summary, Thumbnails(3), {"tv.txt", "disc.txt", 160, 90});
  EXPECT_EQ(Count(page, "<a class=\"plot-row"), 3u);
  EXPECT_EQ(Count(page, "<tr class=\"row"), 3u);
  for (const char* anchor : {"href=\"#row-0\"", "href=\"#row-1\"", "href=\"#row-2\"", "id=\"row-0\"", "id=\"row-2\""}) {
    EXPECT_EQ(Count(page, anchor), 1u) << anchor;
  }
  EXPECT_EQ(Count(page, "loading=\"lazy\""), 24u);
  EXPECT_EQ(Count(page, "src=\"thumbs/23.jpg\""), 1u);
  EXPECT_NE(page.find("<td class=\"num\">110...299</td><td class=\"num\">100...299</td><td class=\"num\">-10</td>"),
            std::string::npos);
}

TEST(HtmlReportPage, SummarisesKindsAndCosts) {
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), {"tv.txt", "disc.txt", 160, 90});
  EXPECT_NE(page.find("<td class=\"count-match\">1</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"count-first-only\">1</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"count-merge-second\">1</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"count-second-only\">0</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"total-cost\">145</td>"), std::string::npos);
}

TEST(HtmlReportPage, MarksRowsExpensiveForTheirLength) {
  // The ten-frame skip costs 2 a frame; the match and the merge cost less than 1.
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), {"", "", 160, 90});
  EXPECT_EQ(Count(page, "<tr class=\"row review\""), 1u);
  EXPECT_NE(page.find("<tr class=\"row review\" id=\"row-1\">"), std::string::npos);
  EXPECT_EQ(Count(page, "<a class=\"plot-row skip review\""), 1u);
}

TEST(HtmlReportPage, ReferencesNothingOutsideItsFolder) {
  const std::string page = HtmlReportPage(ThreeRows(), Thumbnails(3), {"<b>\"tv\"&", "disc", 160, 90});
  EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'; img-src 'self'"), std::string::npos);
  EXPECT_EQ(page.find("://"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&quot;tv&quot;&amp;"), std::string::npos);
  const std::regex reference("(src|href)=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), reference); it != std::sregex_iterator(); ++it) {
    const std::string target = (*it)[2];
    EXPECT_TRUE(target.rfind("#row-", 0) == 0 || target.rfind("thumbs/", 0) == 0) << target;
  }
}

TEST(HtmlReportPage, RefusesMissingThumbnails) {
  EXPECT_THROW(HtmlReportPage(ThreeRows(), Thumbnails(2), {}), std::invalid_argument);
}

TEST(PathPlotSvg, DrawsEveryRowOnceAndAnEmptyPathAsAnEmptyPlot) {
  EXPECT_EQ(Count(PathPlotSvg(ThreeRows().rows), "<line"), 3u);
  const std::string empty = PathPlotSvg({});
  EXPECT_EQ(Count(empty, "<line"), 0u);
  EXPECT_EQ(empty.find("nan"), std::string::npos);
}

}  // namespace
}  // namespace cutweave
