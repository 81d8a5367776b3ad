// The cutweave program's --map and --html outputs against the report the plug-in wrote in the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_video.h"
#include "tests/tools/cutweave/headless_chromium.h"
#include "tests/tools/cutweave/jpeg_decoding.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

const std::string kExamples = CUTWEAVE_SOURCE_DIR "/examples/";

ProgramRun RunCutweave(const std::string& arguments) { return testing::RunProgram("cutweave", arguments); }

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!text.empty() && text.back() == separator) fields.emplace_back();
  return fields;
}

// The lines of a text whose every line ends with a line feed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// A report line rebuilt from a side's first and last frames and the two ends.
std::string ReportLine(const std::string& firstStart, const std::string& firstLast, const std::string& secondStart,
                       const std::string& secondLast) {
  std::string line = firstStart.empty() ? "\t" : firstStart + "..." + firstLast + "\t";
  line += secondStart.empty() ? "\t" : secondStart + "..." + secondLast + "\t";
  if (!firstStart.empty() && !secondStart.empty()) line += std::to_string(std::stoll(secondLast) - std::stoll(firstLast));
  return line;
}

// A merge in each list, then a scene of each list alone between two matches.
class AlignmentViews : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile("first.txt", "500 0 100 140 200 350 360\n");
    WriteWholeFile("second.txt", "1490 0 100 200 260 350 1350\n");
  }
  testing::ScratchDirectory scratch_;
};

TEST_F(AlignmentViews, CsvMapHasTheReportsRangesAndEveryKind) {
  const ProgramRun run = RunCutweave("first.txt second.txt --quiet --map map.csv");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> report = Lines(ReadWholeFile("cutweave.txt"));
  std::vector<std::string> map = Lines(ReadWholeFile("map.csv"));
  ASSERT_GE(map.size(), 2u);
  EXPECT_EQ(map[0], "# total_cost=" + std::to_string(25 + 25 + 20 + 20) + " skipcost=20 mergecost=25");
  EXPECT_EQ(map[1].rfind("# first name=pattern scene_list=first.txt fps=25/1 ", 0), 0u) << map[1];
  EXPECT_EQ(map[2].rfind("# second name=pattern scene_list=second.txt fps=25/1 ", 0), 0u) << map[2];
  // Rows 0 to 2 share shift 0; row 5 alone has 990 (39.6 s at 25 fps).
  EXPECT_EQ(map[3], "# offset first_row=0 last_row=2 shift=0 shift_seconds=0.000000");
  EXPECT_EQ(map[4], "# offset first_row=5 last_row=5 shift=990 shift_seconds=39.600000");
  EXPECT_EQ(map[5], "row,kind,first_start,first_end,first_last,second_start,second_end,second_last,shift,cost,d,"
                    "first_start_seconds,first_end_seconds,second_start_seconds,second_end_seconds,shift_seconds,"
                    "picture_distance,picture_mark");
  map.erase(map.begin(), map.begin() + 6);
  ASSERT_EQ(map.size(), report.size());
  std::vector<std::string> kinds;
  for (std::size_t k = 0; k < map.size(); ++k) {
    const std::vector<std::string> field = Split(map[k], ',');
    ASSERT_EQ(field.size(), 18u) << map[k];
    EXPECT_EQ(field[0], std::to_string(k));
    kinds.push_back(field[1]);
    EXPECT_EQ(ReportLine(field[2], field[4], field[5], field[7]), report[k]) << "row " << k;
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"match", "merge-first", "merge-second", "second-only", "first-only",
                                             "match"}));
  // Test patterns are not compared by their pictures.
  EXPECT_EQ(map[1], "1,merge-first,100,200,199,100,200,199,0,25,0,4.000000,8.000000,4.000000,8.000000,0.000000,,");
  EXPECT_EQ(map[3], "3,second-only,,,,350,1350,1349,,20,,,,14.000000,54.000000,,,");
}

TEST_F(AlignmentViews, JsonMapOfTheExamplesFollowsTheReportRowByRow) {
  const ProgramRun run =
      RunCutweave(kExamples + "broadcast.txt " + kExamples + "disc.txt --quiet --skipcost 20 --map map.json");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> report = Lines(ReadWholeFile("cutweave.txt"));
  const nlohmann::json map = nlohmann::json::parse(ReadWholeFile("map.json"));
  EXPECT_EQ(map["skipcost"], 20);
  EXPECT_EQ(map["mergecost"], 25);
  ASSERT_EQ(map["rows"].size(), report.size());
  std::int64_t total = 0;
  for (std::size_t k = 0; k < report.size(); ++k) {
    const nlohmann::json& row = map["rows"][k];
    const auto side = [](const nlohmann::json& s, const char* key) {
      return s.is_null() ? std::string() : std::to_string(s[key].get<std::int64_t>());
    };
    EXPECT_EQ(ReportLine(side(row["first"], "start"), side(row["first"], "last"), side(row["second"], "start"),
                         side(row["second"], "last")),
              report[k])
        << "row " << k;
    total += row["cost"].get<std::int64_t>();
  }
  EXPECT_EQ(map["total_cost"], total);
}

// The map is read from the plug-in's report, where a match and the merge of
// a scene with an empty one print alike; its kinds are still the plug-in's.
// The warnings standard error shows go into the map and onto the page, with
// --quiet too: lists whose totals stand at 25 to 23.976 fps, and few matches.
TEST_F(AlignmentViews, MapAndPageCarryTheRunsWarnings) {
  WriteWholeFile("tv.txt", "25000 0 9000 20000\n");
  WriteWholeFile("film.txt", "23976 0 5000 6000 7000 8000\n");
  const ProgramRun run =
      RunCutweave("tv.txt film.txt --quiet --first-clip pattern:64x36 --second-clip pattern:64x36 --map map.json "
                  "--html page");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const nlohmann::json warnings = nlohmann::json::parse(ReadWholeFile("map.json"))["warnings"];
  ASSERT_EQ(warnings.size(), 2u) << warnings;
  EXPECT_TRUE(warnings[0].get<std::string>().starts_with("The scene lists' totals, 25000 and 23976 frames")) << warnings;
  EXPECT_TRUE(warnings[1].get<std::string>().starts_with("Only 1 of 7 aligned rows match")) << warnings;
  const std::string page = ReadWholeFile("page/index.html");
  EXPECT_NE(page.find("<ul class=\"warnings\"><li>The scene lists&#39; totals, 25000 and 23976 frames"), std::string::npos)
      << page.substr(0, 3000);
}

TEST_F(AlignmentViews, MapTellsAMergeWithAnEmptySceneFromAMatch) {
  WriteWholeFile("first.txt", "200 0 100 100\n");
  WriteWholeFile("second.txt", "200 0 100\n");
  for (const auto& [skipcost, kinds] :
       {std::pair{"20", "match,first-only,match"}, std::pair{"30", "merge-first,match"}}) {
    const ProgramRun run =
        RunCutweave(std::string("first.txt second.txt --quiet --map map.json --skipcost ") + skipcost);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json map = nlohmann::json::parse(ReadWholeFile("map.json"));
    std::string shown;
    for (const nlohmann::json& row : map["rows"]) {
      shown += (shown.empty() ? "" : ",") + row["kind"].get<std::string>();
    }
    EXPECT_EQ(shown, kinds) << "skipcost " << skipcost;
  }
}

TEST_F(AlignmentViews, MapThatCannotBeWrittenEndsTheRunWithItsName) {
  const ProgramRun run = RunCutweave("first.txt second.txt --quiet --map missing-folder/map.csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cutweave: Cannot write \"missing-folder/map.csv\": No such file or directory.\n");
}

// What a reader at a 1,400-pixel window sees: whether the page scrolls
// sideways, and for every row its images (loaded at once, not lazily) and
// placeholders, and the shape the thumbnails are shown in.
constexpr const char* InspectPage = R"((async () => {
  const images = [...document.images];
  for (const image of images) image.loading = 'eager';
  await Promise.all(images.map(image => image.decode().catch(() => null)));
  const rows = [...document.querySelectorAll('table.rows tr.row')];
  return {
    plotRows: document.querySelectorAll('svg a.plot-row').length,
    tableRows: rows.length,
    images: images.length,
    decoded: images.filter(image => image.complete && image.naturalWidth > 0).length,
    sideways: document.documentElement.scrollWidth - document.documentElement.clientWidth,
    sides: rows.map(row => [...row.querySelectorAll('td.samples')].map(cell =>
        cell.querySelector('.strip.absent') ? 'absent:' + cell.textContent : cell.querySelectorAll('img').length)),
    // Shown in their own shape however far they shrink.
    misshapen: images.filter(image => {
      const shown = image.getBoundingClientRect();
      return Math.abs(shown.width / shown.height - image.naturalWidth / image.naturalHeight) > 0.05;
    }).length,
    widest: Math.max(...images.map(image => image.getBoundingClientRect().right)),
  };
})())";

// The sides the report's rows have: 4 images where a side has a scene, a
// labelled placeholder where it has none.
nlohmann::json ExpectedSides(const std::vector<std::string>& report) {
  nlohmann::json sides = nlohmann::json::array();
  for (const std::string& line : report) {
    const std::vector<std::string> field = Split(line, '\t');
    nlohmann::json row = nlohmann::json::array();
    row.push_back(field[0].empty() ? nlohmann::json("absent:no scene in the first clip") : nlohmann::json(4));
    row.push_back(field[1].empty() ? nlohmann::json("absent:no scene in the second clip") : nlohmann::json(4));
    sides.push_back(row);
  }
  return sides;
}

// Checks the report in "report": every thumbnail decodes at the size the
// first clip's display shape gives, and the page loads in Chromium at 1,400
// pixels without sideways scrolling, with one plot entry and one table row
// per row, four decoded images per side with a scene and a placeholder per
// side without.
void ExpectCleanReport(const fs::path& profile) {
  const std::vector<std::string> report = Lines(ReadWholeFile("cutweave.txt"));
  const std::size_t rows = report.size();
  std::size_t thumbnails = 0;
  for (const auto& entry : fs::directory_iterator("report/thumbs")) {
    const testing::DecodedPicture picture = testing::DecodeJpeg(entry.path());
    EXPECT_EQ(picture.width, 128) << entry.path();
    EXPECT_EQ(picture.height, 72) << entry.path();
    ++thumbnails;
  }
  EXPECT_GT(thumbnails, rows);

  const auto chromium = testing::FindChromium();
  if (!chromium) GTEST_SKIP() << "Chromium is not installed";
  const testing::PageVisit visit = testing::VisitPage(*chromium, "report/index.html", InspectPage, profile, 1400);
  EXPECT_TRUE(visit.errors.empty()) << ::testing::PrintToString(visit.errors);
  const std::string inside = "file://" + fs::absolute("report").string() + "/";
  for (const std::string& url : visit.requests) EXPECT_EQ(url.rfind(inside, 0), 0u) << url;
  EXPECT_EQ(visit.result["plotRows"], rows);
  EXPECT_EQ(visit.result["tableRows"], rows);
  const nlohmann::json sides = ExpectedSides(report);
  EXPECT_EQ(visit.result["sides"], sides);
  std::size_t images = 0;
  for (const nlohmann::json& row : sides)
    for (const nlohmann::json& side : row) images += side.is_number() ? 4u : 0u;
  EXPECT_EQ(visit.result["images"], images);
  EXPECT_EQ(visit.result["decoded"], images);
  EXPECT_EQ(visit.result["sideways"], 0);
  EXPECT_LE(visit.result["widest"].get<double>(), 1400);
  EXPECT_EQ(visit.result["misshapen"], 0);
}

TEST_F(AlignmentViews, HtmlReportOfTestPatternsLoadsCleanlyInChromium) {
  const ProgramRun run = RunCutweave("first.txt second.txt --quiet --first-clip pattern:320x180 "
                                        "--second-clip pattern:640x360:i420 --html report --sheet sheet.png");
  ASSERT_EQ(run.status, 0) << run.err;
  // Six rows: two lines of 160 x 90 samples.
  const testing::RgbPicture sheet = testing::DecodePng("sheet.png");
  EXPECT_EQ(sheet.width, 4 * (2 * 160 + 12) + 4);
  EXPECT_EQ(sheet.height, 36 + 2 * (90 + 16 + 8) + 4);  // under a header of the names and the legend
  ExpectCleanReport(scratch_.Path() / "profile");
}

// Beyond 64 rows the sheet pages itself: sheet.png holds the first 16 lines
// of cells, sheet-2.png the rest, each under the header; a page that would
// overwrite an input is refused before anything is written.
TEST_F(AlignmentViews, ContactSheetOfManyRowsComesInPages) {
  std::string list = "700\n";
  for (int start = 0; start < 700; start += 10) list += std::to_string(start) + "\n";
  WriteWholeFile("many.txt", list);
  const ProgramRun run = RunCutweave("many.txt many.txt --quiet --first-clip pattern:64x36 --second-clip pattern:64x36 "
                                     "--sheet sheet.png");
  ASSERT_EQ(run.status, 0) << run.err;
  const testing::RgbPicture first = testing::DecodePng("sheet.png");
  const testing::RgbPicture second = testing::DecodePng("sheet-2.png");
  const int cell = 90 + 16 + 8;  // a 160 x 90 sample over its band
  EXPECT_EQ(first.height, 36 + 16 * cell + 4);
  EXPECT_EQ(second.height, 36 + 2 * cell + 4);  // rows 64 to 69
  EXPECT_EQ(second.width, first.width);
  EXPECT_FALSE(std::filesystem::exists("sheet-3.png"));

  WriteWholeFile("sheet-2.png", list);
  const ProgramRun refused = RunCutweave("many.txt sheet-2.png --first-clip pattern:64x36 --second-clip pattern:64x36 "
                                         "--sheet sheet.png");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "cutweave: Page 2 of --sheet \"sheet-2.png\" is the same file as the scene list \"sheet-2.png\", "
                         "which the run would overwrite.\n");
  EXPECT_EQ(ReadWholeFile("sheet-2.png"), list);
}

TEST_F(AlignmentViews, HtmlReportOfVideoFilesLoadsCleanlyInChromium) {
  WriteWholeFile("first.txt", "120 0 40 50 90\n");
  WriteWholeFile("second.txt", "110 0 40 80\n");
  // The first clip is anamorphic, as a 720 x 576 broadcast of 16:9 pictures:
  // its 160 x 128 pixels of 64:45 show 16:9, the shape of its thumbnails.
  testing::TestVideoOptions options;
  options.width = 160;
  options.height = 128;
  options.pixelAspectNumerator = 64;
  options.pixelAspectDenominator = 45;
  options.frameCount = 120;
  testing::EncodeTestVideo("first.mp4", options, testing::StampedPainter());
  options.width = 192;
  options.height = 108;
  options.pixelAspectNumerator = 1;
  options.pixelAspectDenominator = 1;
  options.frameCount = 110;
  options.codec = "mpeg4";
  testing::EncodeTestVideo("second.mkv", options, testing::StampedPainter());
  const ProgramRun run =
      RunCutweave("first.txt second.txt --quiet --first-clip first.mp4 --second-clip second.mkv --html report "
                  "--y4m out.y4m");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...39\t0...39\t0\n40...49\t\t\n50...89\t40...79\t-10\n90...119\t80...109\t-10\n");
  // The comparison clip's frames are the first clip's size, and keep its pixel shape.
  const std::string y4m = ReadWholeFile("out.y4m");
  const std::string header = y4m.substr(0, y4m.find('\n'));
  EXPECT_TRUE(header.starts_with("YUV4MPEG2 W160 H128 ") && header.ends_with(" Ip A64:45 C420jpeg")) << header;
  ExpectCleanReport(scratch_.Path() / "profile");
}

// Paints shots one after another: shot ids and lengths in frames. Each shot
// has soft shapes of its own, laid out relative to the picture's size so
// that both versions show the same shapes, drifting slowly with time.
testing::FramePainter ShotPainter(std::vector<std::pair<int, int>> shots) {
  return [shots](int frame, testing::TestPicture& picture) {
    int shot = shots.back().first, start = 0;
    for (const auto& [id, length] : shots) {
      if (frame < start + length) {
        shot = id;
        break;
      }
      start += length;
    }
    const double a = 1 + shot % 3, b = 1 + shot / 3 % 3, phase = shot * 1.7, drift = (frame - start) * 0.004;
    for (int y = 0; y < picture.y.height; ++y) {
      std::uint8_t* row = picture.y.data + static_cast<std::ptrdiff_t>(y) * picture.y.pitch;
      const double v = (y + 0.5) / picture.y.height;
      for (int x = 0; x < picture.y.width; ++x) {
        const double u = (x + 0.5) / picture.y.width + drift;
        const double luma = 128 + 60 * std::sin(2 * M_PI * a * u + phase) * std::cos(2 * M_PI * b * v - phase) +
                            30 * std::sin(2 * M_PI * (u + v) * (shot % 2 + 1));
        row[x] = static_cast<std::uint8_t>(std::clamp(luma, 0.0, 255.0));
      }
    }
    for (const testing::PicturePlane* chroma : {&picture.u, &picture.v}) {
      for (int y = 0; y < chroma->height; ++y) {
        std::fill_n(chroma->data + static_cast<std::ptrdiff_t>(y) * chroma->pitch, chroma->width, std::uint8_t{128});
      }
    }
  };
}

// Scene lists from shot lengths.
std::string SceneList(const std::vector<std::pair<int, int>>& shots) {
  std::string starts;
  int total = 0;
  for (const auto& shot : shots) {
    starts += " " + std::to_string(total);
    total += shot.second;
  }
  return std::to_string(total) + starts + "\n";
}

// The marks of the map rows of a run on two encoded versions of these shots:
// the first in H.264 at 320 x 180, the second in MPEG-4 Part 2 at 256 x 144.
std::vector<std::string> PictureMarks(const std::vector<std::pair<int, int>>& first,
                                      const std::vector<std::pair<int, int>>& second) {
  WriteWholeFile("first.txt", SceneList(first));
  WriteWholeFile("second.txt", SceneList(second));
  testing::TestVideoOptions options;
  options.width = 320;
  options.height = 180;
  options.frameCount = 0;
  for (const auto& shot : first) options.frameCount += shot.second;
  testing::EncodeTestVideo("first.mp4", options, ShotPainter(first));
  options.width = 256;
  options.height = 144;
  options.codec = "mpeg4";
  options.frameCount = 0;
  for (const auto& shot : second) options.frameCount += shot.second;
  testing::EncodeTestVideo("second.mkv", options, ShotPainter(second));
  const ProgramRun run =
      RunCutweave("first.txt second.txt --quiet --first-clip first.mp4 --second-clip second.mkv --map map.json");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> marks;
  const nlohmann::json map = nlohmann::json::parse(ReadWholeFile("map.json"));
  for (const nlohmann::json& row : map["rows"]) {
    EXPECT_FALSE(row["picture_distance"].is_null()) << row.dump();
    marks.push_back(std::string(row["kind"]) + " " +
                    (row["picture_mark"].is_null() ? "-" : std::string(row["picture_mark"])));
  }
  return marks;
}

TEST_F(AlignmentViews, MarksNothingOnAPairOfOneCut) {
  const std::vector<std::pair<int, int>> shots = {{0, 40}, {1, 50}, {2, 60}, {3, 45}, {4, 55}, {5, 50}};
  EXPECT_EQ(PictureMarks(shots, shots), std::vector<std::string>(6, "match -"));
}

// The second version has another shot of the fourth scene's length in its
// place, which lengths alone take for a match, and a longer cut of the fifth
// shot, which they take for two unrelated scenes.
TEST_F(AlignmentViews, MarksAWrongMatchAndAMissedMatchFromThePictures) {
  EXPECT_EQ(PictureMarks({{0, 40}, {1, 50}, {2, 60}, {3, 45}, {4, 55}, {5, 50}},
                         {{0, 40}, {1, 50}, {2, 60}, {7, 45}, {4, 67}, {5, 50}}),
            (std::vector<std::string>{"match -", "match -", "match -", "match pictures-differ",
                                      "second-only missed-match", "first-only missed-match", "match -"}));
}

}  // namespace
}  // namespace cutweave
