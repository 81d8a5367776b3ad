// Reading the plug-in's report back: every alignment whole, ties decided as the table decides them, and clear refusals.
#include "tools/cutweave/report_reading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cutweave/alignment.h"
#include "cutweave/report.h"
#include "tests/support/exception_message.h"

namespace cutweave {
namespace {

using Scenes = std::vector<Scene>;

std::string ReportOf(const Alignment& alignment) {
  std::ostringstream out;
  WriteAlignmentReport(Pairs(alignment.rows), out);
  return out.str();
}

// Two readings print the same lines here: match {0, 100} then merge the
// empty scene into {100, 200}, or merge it into {0, 100} then match; the
// costs decide, and with equal costs the move offered first.
TEST(AlignmentFromReport, DecidesBetweenReadingsThatPrintAlikeAsTheAlignmentDoes) {
  const Scenes first({{0, 100}, {100, 100}, {100, 200}});
  for (const Scenes& second :
       {Scenes({{0, 100}, {100, 200}}), Scenes({{0, 95}, {95, 200}}), Scenes({{0, 105}, {105, 200}})}) {
    for (const std::int32_t skipcost : {0, 20, 30, 100}) {
      const AlignmentCosts costs{skipcost, 25};
      const Alignment alignment = Align(first, second, costs);
      EXPECT_EQ(AlignmentFromReport(ReportOf(alignment), first, second, costs).rows, alignment.rows)
          << "skipcost " << skipcost << ", second list starting " << second[0].end;
    }
  }
}

TEST(AlignmentFromReport, RefusesAReportThatDoesNotPrintFromTheLists) {
  const Scenes first({{0, 100}, {100, 250}});
  const Scenes second({{0, 100}, {100, 245}});
  const std::string report = ReportOf(Align(first, second));
  struct Case {
    const char* name;
    std::string text;
    Scenes first;
    AlignmentCosts costs;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"other lists", report, Scenes({{0, 100}, {100, 251}}), {}, "Line 2 of the report \"r.txt\" does not follow"},
      {"line lost", report.substr(0, report.find('\n') + 1), first, {}, "ends before the scene lists do"},
      {"last line cut", report.substr(0, report.size() - 1), first, {}, "does not end its last line"},
      {"line added", report + "\t\t\n", first, {}, "Line 3 of the report"},
      {"line changed", report.substr(0, report.size() - 2) + "1\n", first, {}, "Line 2 of the report"},
  };
  for (const Case& c : cases) {
    const auto read = [&] { AlignmentFromReport(c.text, c.first, second, c.costs, "r.txt"); };
    EXPECT_THAT(testing::MessageOf<ReportMismatchError>(read), ::testing::HasSubstr(c.message)) << c.name;
  }
  // The name comes from outside: a control character in it cannot end the message's line.
  const auto read = [&] { AlignmentFromReport(report.substr(0, report.size() - 1), first, second, {}, "a\nb.txt"); };
  EXPECT_EQ(testing::MessageOf<ReportMismatchError>(read), "The report \"a\\nb.txt\" does not end its last line.");
}

// Small lists drawn at random, with empty and backward scenes, gaps and
// repeated bounds, under costs from negative to large: every alignment comes
// back whole from its report, so the reading decides every tie as the table.
TEST(AlignmentFromReport, GivesBackEveryAlignmentOfSmallDegenerateLists) {
  std::mt19937 random(16);
  std::uniform_int_distribution<int> count(0, 9);
  std::uniform_int_distribution<std::int32_t> bound(0, 12);
  std::uniform_int_distribution<std::int32_t> cost(-5, 40);
  const auto draw = [&] {
    Scenes scenes(static_cast<std::size_t>(count(random)));
    for (Scene& scene : scenes) scene = Scene{bound(random), bound(random)};
    return scenes;
  };
  for (int run = 0; run < 20000; ++run) {
    const Scenes first = draw();
    const Scenes second = draw();
    const AlignmentCosts costs{cost(random), cost(random)};
    const Alignment alignment = Align(first, second, costs);
    const Alignment read = AlignmentFromReport(ReportOf(alignment), first, second, costs);
    ASSERT_EQ(read.rows, alignment.rows) << "run " << run;
    ASSERT_EQ(read.totalCost, alignment.totalCost) << "run " << run;
  }
}

// Lists of nothing but empty scenes print every match, merge and their mixes
// alike, and the readings multiply with every line; the reading gives up with
// a clear sentence rather than holding them all.
TEST(AlignmentFromReport, GivesUpOnAReportThatFitsTooManyWays) {
  const Scenes empty(300, Scene{0, 0});
  const Alignment alignment = Align(empty, empty);
  ASSERT_EQ(alignment.rows.size(), 300u);
  const auto read = [&] { AlignmentFromReport(ReportOf(alignment), empty, empty, {}, "r.txt"); };
  EXPECT_EQ(testing::MessageOf<ReportMismatchError>(read),
            "The report \"r.txt\" fits the scene lists in too many ways to tell its rows apart.");
}

}  // namespace
}  // namespace cutweave
