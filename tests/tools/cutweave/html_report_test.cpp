// The HTML report folder: thumbnails of the served frames that libavcodec decodes, and the page in headless Chromium.
#include "tools/cutweave/html_report.h"
#include "tools/cutweave/contact_sheet.h"
#include "tools/cutweave/sheet_pages.h"
#include "tools/cutweave/thumbnails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "cutweave/frame_plan.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/short_description.h"
#include "tests/tools/cutweave/headless_chromium.h"
#include "tests/tools/cutweave/jpeg_decoding.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

// Serves the frame plan over two pattern clips, as the plug-in's comparison
// clip does, with a blank frame of luma 0 and chroma 128.
class PlanClip : public GenericVideoFilter {
 public:
  // The base class keeps the first clip as child and takes vi from it, so the plan reports the
  // first clip's format and size whatever the second clip's are. The frame count is worked out
  // from pairs_ and not from rows, which the initialiser list has already moved from. vi has to be
  // settled before the blank frame is made from it.
  PlanClip(PClip firstClip, PClip secondClip, std::vector<AlignedPair> rows, IScriptEnvironment& env)
      : GenericVideoFilter(firstClip), second_(std::move(secondClip)), pairs_(std::move(rows)) {
    vi.num_frames = ComparisonFrameCount(pairs_);
    blank_ = env.NewVideoFrame(vi);
    for (int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
      for (int y = 0; y < blank_->GetHeight(plane); ++y) {
        // Rows lie GetPitch bytes apart, which can be more than the GetRowSize bytes that hold
        // pixels, so each row is found by the pitch and filled only to its row size.
        BYTE* row = blank_->GetWritePtr(plane) + y * blank_->GetPitch(plane);
        std::fill(row, row + blank_->GetRowSize(plane), plane == PLANAR_Y ? 0 : 128);
      }
    }
  }

  // MapComparisonFrame turns an output frame number into a clip and a source frame number, and
  // that clip's frame is passed on unchanged, so a frame of the second clip arrives in that clip's
  // own size. A blank leaves the switch and gets the one shared blank_ frame.
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override {
    // Counted before the source is known, so a request for a blank frame adds to the total as
    // well. The first test relies on this to show that the report asks for no blanks.
    ++requests;
    const ComparisonFrame source = MapComparisonFrame(pairs_, n);
    switch (source.source) {
      case FrameSource::FirstClip: return child->GetFrame(source.frame, env);
      case FrameSource::SecondClip: return second_->GetFrame(source.frame, env);
      case FrameSource::Blank: break;
    }
    return blank_;
  }

  int requests = 0;

 private:
  PClip second_;
  std::vector<AlignedPair> pairs_;
  PVideoFrame blank_;
};

// Four rows that follow on without gaps, up to frame 201 of the first clip and 210 of the second
// (ends exclusive), with both one-sided kinds and a scene of a single frame. The match costs the
// square of its length difference: 100 - 104 = -4, so 16. The merged scenes are equally long and
// cost only the 25 of mergecost.
Alignment SampleSummary() {
  Alignment summary;
  summary.costs.skipcost = 20;
  summary.costs.mergecost = 25;
  summary.rows = {
      {RowKind::Match, {true, true, {0, 100}, {0, 104}}, 16, -4, {}, {}},
      {RowKind::SecondOnly, {false, true, {}, {104, 110}}, 20, std::nullopt, {}, {}},
      {RowKind::MergeFirst, {true, true, {100, 200}, {110, 210}}, 25, 0, {}, {}},
      {RowKind::FirstOnly, {true, false, {200, 201}, {}}, 20, std::nullopt, {}, {}},
  };
  summary.totalCost = 16 + 20 + 25 + 20;
  return summary;
}

using testing::DecodeJpeg;
using testing::DecodedPicture;

// Declaration order matters here: folder_ is built from scratch_, and comparison_ comes after
// env_, so the clip and its blank frame are released while the environment that made the frame
// still exists. A test that wants another folder or other rows has to set them before WriteReport,
// which reads both.
class HtmlReportTest : public ::testing::Test {
 protected:
  void WriteReport(PatternFormat second = {}, Progress* progress = nullptr) {
    PatternFormat first;
    first.width = 320;
    first.height = 180;
    // comparison_ owns the clip through its reference count. The plain pointer is kept only to
    // read the request counter, which PClip does not offer, and is valid as long as comparison_
    // holds the clip. If WriteHtmlReport throws, requests_ stays as it was and the clip is still
    // released with the fixture.
    auto* plan = new PlanClip(MakePatternClip(first, 1), MakePatternClip(second, 2), Pairs(summary_.rows), env_);
    comparison_ = plan;
    WriteHtmlReport(folder_, summary_, comparison_, env_, {"tv.txt", "disc.txt", 0, 0}, progress);
    requests_ = plan->requests;
  }

  testing::ScratchDirectory scratch_;
  fs::path folder_ = scratch_.Path() / "report";
  Alignment summary_ = SampleSummary();
  // A thumbnail's name without the digest of its picture: "first-33.jpg".
  static std::string SourceFrameOf(const fs::path& file) {
    // A name that does not end in a dash, 16 lower-case hex digits and .jpg comes back unchanged,
    // so comparing the result with the name tells whether a file carries a digest.
    return std::regex_replace(file.filename().string(), std::regex("-[0-9a-f]{16}\\.jpg$"), ".jpg");
  }
  // The thumbnail file of a source frame named as SourceFrameOf gives it.
  fs::path ThumbnailOf(const std::string& sourceFrame) const {
    // The digest depends on the picture and is not known to the tests, so the folder is searched.
    // The second condition passes over a file without a digest. When nothing matches, the plain
    // name is returned; if no such file exists it decodes to 0 x 0 and fails the caller's size
    // checks.
    for (const auto& entry : fs::directory_iterator(folder_ / "thumbs")) {
      if (SourceFrameOf(entry.path()) == sourceFrame && entry.path().filename() != sourceFrame) return entry.path();
    }
    return folder_ / "thumbs" / sourceFrame;
  }

  ScriptEnvironment env_;
  PClip comparison_;
  int requests_ = 0;
};

// Each scene is sampled at four frames from its first to its last, fractions dropped: 0 to 100
// gives 0, 33, 66 and 99, and 104 to 110 gives 104, 105, 107 and 109.
TEST_F(HtmlReportTest, WritesEveryDistinctServedFrameOnceAsADecodableThumbnail) {
  WriteReport();
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder_ / "thumbs")) files.insert(SourceFrameOf(entry.path()));
  // Row 3's one-frame scene is one file; a side without a scene has none.
  const std::set<std::string> expected = {
      "first-0.jpg",   "first-33.jpg",  "first-66.jpg",  "first-99.jpg",  "second-0.jpg",   "second-34.jpg",
      "second-68.jpg", "second-103.jpg", "second-104.jpg", "second-105.jpg", "second-107.jpg",
      "second-109.jpg", "first-100.jpg", "first-133.jpg", "first-166.jpg", "first-199.jpg",  "second-110.jpg",
      "second-143.jpg", "second-176.jpg", "second-209.jpg", "first-200.jpg"};
  EXPECT_EQ(files, expected);
  // The four rows make 32 output frames. Eight are blanks, four each for the missing sides of rows
  // 1 and 3, and the four samples of row 3's single frame are one picture, which leaves 32 - 8 - 3
  // = 21 files and as many requests. A higher count would mean a frame fetched twice or a blank
  // fetched for nothing.
  EXPECT_EQ(requests_, static_cast<int>(expected.size()));
  for (const std::string& name : files) {
    const DecodedPicture picture = DecodeJpeg(ThumbnailOf(name));
    // The first clip's shape sets the height: 128 x 180 / 320 = 72.
    EXPECT_EQ(picture.width, 128) << name;
    EXPECT_EQ(picture.height, 72) << name;
    // A blank frame would have a mean luma near 0, so this tells a served picture from black.
    EXPECT_GT(picture.meanLuma, 8) << name;
  }
  EXPECT_TRUE(fs::is_regular_file(folder_ / "index.html"));
}

// Remembers what a progress hook was told.
struct RecordedProgress final : Progress {
  void Update(std::int64_t done, std::int64_t total) override { reports.emplace_back(done, total); }
  void Finished() override { ++finished; }
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  int finished = 0;
};

// Thumbnails an earlier page of ours wrote that the new page does not show
// go; every other file stays, even one named as this writer names its
// thumbnails, since only the page's own list of what it wrote is trusted.
TEST_F(HtmlReportTest, RemovesOnlyTheUnusedThumbnailsAnEarlierPageWrote) {
  WriteReport();
  const fs::path earlier = ThumbnailOf("first-200.jpg");
  ASSERT_TRUE(fs::exists(earlier));
  const std::vector<std::string> foreign = {"notes.txt", "first-1.png", "first-999-0123456789abcdef.jpg",
                                            "second-5.jpg", "blank.jpg"};
  for (const std::string& name : foreign) testing::WriteWholeFile(folder_ / "thumbs" / name, "kept");
  summary_.rows.pop_back();  // the one-frame scene 200 is shown no more
  WriteReport();
  EXPECT_FALSE(fs::exists(earlier));
  for (const std::string& name : foreign) EXPECT_TRUE(testing::SameBytes(testing::ReadWholeFile(folder_ / "thumbs" / name), "kept")) << name;
  const std::string page = testing::ReadWholeFile(folder_ / "index.html");
  for (const auto& entry : fs::directory_iterator(folder_ / "thumbs")) {
    const std::string name = entry.path().filename().string();
    if (std::find(foreign.begin(), foreign.end(), name) != foreign.end()) continue;
    EXPECT_NE(page.find("thumbs/" + name), std::string::npos) << name << " is left but not shown";
  }
}

TEST_F(HtmlReportTest, ReportsProgressOverEveryOutputFrameThenTheEnd) {
  RecordedProgress progress;
  WriteReport({}, &progress);
  // 4 rows x 2 sides x 4 samples = 32. Blanks and repeated frames count too, though only 21 frames
  // are fetched, so done rises by one each time towards a total that stays the same.
  ASSERT_EQ(progress.reports.size(), 32u);
  for (std::size_t i = 0; i < progress.reports.size(); ++i) {
    EXPECT_EQ(progress.reports[i], std::make_pair(static_cast<std::int64_t>(i) + 1, std::int64_t{32}));
  }
  EXPECT_EQ(progress.finished, 1);
}

// PlanClip hands on the second clip's frames in their own size, yet the expected thumbnail is the
// one the 320 x 180 first clip gives, so that both sides of a row line up.
TEST_F(HtmlReportTest, ScalesASecondClipOfAnotherSizeToTheSameThumbnail) {
  PatternFormat wide;
  wide.width = 853;  // odd sizes lose their last column and row
  wide.height = 481;
  WriteReport(wide);
  const DecodedPicture picture = DecodeJpeg(ThumbnailOf("second-0.jpg"));
  EXPECT_EQ(picture.width, 128);
  EXPECT_EQ(picture.height, 72);
}

TEST_F(HtmlReportTest, NamesAFolderItCannotCreate) {
  // A regular file where a parent folder is needed makes the creation fail for every user; a
  // folder without write permission would not stop root.
  testing::WriteWholeFile(scratch_.Path() / "file", "x");
  folder_ = scratch_.Path() / "file" / "report";
  try {
    WriteReport();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("Cannot create the report folder \"" + folder_.string() + "\""),
              std::string::npos)
        << error.what();
  }
}

// The sheet of the four sample rows: one line of four cells, each a band in
// its kind's colour (red for a marked row) under two samples, grey fields for
// the sides without a scene.
TEST_F(HtmlReportTest, ContactSheetHasACellPerRowWithItsSamplesAndKindColour) {
  PatternFormat first;
  first.width = 320;
  first.height = 180;
  comparison_ = new PlanClip(MakePatternClip(first, 1), MakePatternClip({}, 2), Pairs(summary_.rows), env_);
  WriteContactSheet(scratch_.Path() / "sheet.png", summary_, comparison_, env_, 1.0,
                    {"tv.ts (tv.txt)", "disc.mkv (disc.txt)", {"0:00:00", "0:00:04", "0:00:08", "0:00:12"}});
  const testing::RgbPicture sheet = testing::DecodePng(scratch_.Path() / "sheet.png");
  const SheetLayout layout = SheetLayoutFor(4, 160, 90);
  ASSERT_EQ(sheet.width, layout.width);
  ASSERT_EQ(sheet.height, layout.height);
  EXPECT_EQ(std::tuple(layout.columns, layout.lines, layout.width, layout.height), std::tuple(4, 1, 1332, 36 + 118));
  // The header: the clips' names in dark ink on the first line, on the second
  // a swatch of each band colour, match first.
  int ink = 0;
  for (int x = 0; x < layout.width; ++x) ink += sheet.At(x, SheetGap + SheetHeaderLine / 2) == 0x222222u ? 1 : 0;
  EXPECT_GT(ink, 20);
  EXPECT_EQ(sheet.At(SheetGap + 3 + 2, SheetGap + SheetHeaderLine + SheetHeaderLine / 2), SheetMatchColour);
  const unsigned bands[] = {SheetMatchColour, SheetReviewColour, SheetMergeColour, SheetReviewColour};
  const bool absent[4][2] = {{false, false}, {true, false}, {false, false}, {false, true}};
  for (int k = 0; k < 4; ++k) {
    const int x = SheetGap + k * layout.cellWidth;
    const int bandY = SheetHeader + 2 * SheetGap + layout.sampleHeight;
    EXPECT_EQ(sheet.At(x + layout.cellWidth - SheetGap - 2, bandY + 1), bands[k]) << "row " << k;
    for (int side = 0; side < 2; ++side) {
      // Near the sample's lower left corner, clear of the pattern's digits.
      const unsigned corner = sheet.At(x + SheetGap + side * (layout.sampleWidth + SheetGap) + 3,
                                       SheetHeader + 2 * SheetGap + layout.sampleHeight - 3);
      if (absent[k][side]) {
        EXPECT_EQ(corner, SheetAbsentColour) << "row " << k << " side " << side;
      } else {
        EXPECT_NE(corner, SheetAbsentColour) << "row " << k << " side " << side;
        EXPECT_NE(corner, 0xffffffu) << "row " << k << " side " << side;
      }
    }
  }
  // Between the cells the sheet is white.
  EXPECT_EQ(sheet.At(layout.cellWidth + 1, layout.height / 2), 0xffffffu);
}

TEST(SheetPageNames, NamesAPageForEvery64RowsBesideTheFirst) {
  EXPECT_EQ(SheetPageNames("out/sheet.png", 0), std::vector<std::string>{"out/sheet.png"});
  EXPECT_EQ(SheetPageNames("out/sheet.png", 64), std::vector<std::string>{"out/sheet.png"});
  EXPECT_EQ(SheetPageNames("out/sheet.png", 65), (std::vector<std::string>{"out/sheet.png", "out/sheet-2.png"}));
  EXPECT_EQ(SheetPageNames("sheet", 200), (std::vector<std::string>{"sheet", "sheet-2", "sheet-3", "sheet-4"}));
}

TEST(SheetLayoutFor, PutsFourCellsALineAndAsManyLinesAsTheRowsNeed) {
  struct Case {
    std::size_t rows;
    int columns, lines;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{4, 4, 1}, Case{5, 4, 2}, Case{150, 4, 38}}) {
    const SheetLayout layout = SheetLayoutFor(c.rows, 128, 72);
    EXPECT_EQ(layout.columns, c.columns) << c.rows;
    EXPECT_EQ(layout.lines, c.lines) << c.rows;
    EXPECT_EQ(layout.width, c.columns * (2 * 128 + 3 * SheetGap) + SheetGap) << c.rows;
    EXPECT_EQ(layout.height, SheetHeader + c.lines * (72 + SheetBand + 2 * SheetGap) + SheetGap) << c.rows;
  }
}

TEST(ThumbnailSizeFor, KeepsTheSourceShapeInEvenSizes) {
  struct Case {
    int width, height, thumbnail;
    ThumbnailSize expected;
  };
  // The height follows from the width and is cut to an even number: 128 x 544 / 1280 = 54.4 gives
  // 54, and an asked width of 127 becomes 126 with a height of 70. Extremes are held: 1.28 rises
  // to 2, the very tall clip stops at 1024, and a clip without a size gets a square.
  const Case cases[] = {
      {640, 360, 128, {128, 72}},  {1280, 544, 128, {128, 54}}, {720, 576, 128, {128, 102}},
      {853, 480, 127, {126, 70}},  {100, 1, 128, {128, 2}},     {1, 100000, 128, {128, 1024}},
      {0, 0, 128, {128, 128}},     {640, 360, 1, {2, 2}},
  };
  for (const Case& c : cases) {
    const ThumbnailSize size = ThumbnailSizeFor(c.width, c.height, c.thumbnail);
    EXPECT_EQ(size.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.expected.height) << c.width << "x" << c.height;
  }
}

// Counts the page's entries and makes every thumbnail load at once, then
// reports how many decoded.
constexpr const char* InspectPage = R"((async () => {
  const images = [...document.images];
  for (const image of images) image.loading = 'eager';
  await Promise.all(images.map(image => image.decode().catch(() => null)));
  const links = [...document.querySelectorAll('svg a.plot-row')];
  return {
    plotRows: links.length,
    linkedRows: links.filter(a => document.getElementById(a.getAttribute('href').slice(1))).length,
    tableRows: document.querySelectorAll('table.rows tr.row').length,
    images: images.length,
    decoded: images.filter(image => image.complete && image.naturalWidth > 0).length,
    reviewRows: document.querySelectorAll('tr.row.review').length,
    placeholders: [...document.querySelectorAll('.strip.absent')].map(p => p.closest('tr').id + ': ' + p.textContent),
    sideways: document.documentElement.scrollWidth - document.documentElement.clientWidth,
  };
})())";

TEST_F(HtmlReportTest, LoadsInChromiumWithoutErrorsOrRequestsOutsideItsFolder) {
  const auto chromium = testing::FindChromium();
  if (!chromium) GTEST_SKIP() << "Chromium is not installed";
  WriteReport();
  const testing::PageVisit visit = testing::VisitPage(*chromium, folder_ / "index.html", InspectPage, scratch_.Path() / "profile", 1400);
  EXPECT_TRUE(visit.errors.empty()) << ::testing::PrintToString(visit.errors);
  // The closing slash keeps a sibling folder whose name merely begins with "report" from passing
  // as inside.
  const std::string inside = "file://" + fs::absolute(folder_).string() + "/";
  // With no requests recorded, the loop below would check nothing and pass.
  ASSERT_FALSE(visit.requests.empty());
  for (const std::string& url : visit.requests) {
    // rfind from position 0 is a starts-with test. A path could still climb out after that prefix,
    // hence the second check.
    EXPECT_EQ(url.rfind(inside, 0), 0u) << url;
    EXPECT_EQ(url.find("/../"), std::string::npos) << url;
  }
  EXPECT_EQ(visit.result["plotRows"], 4);
  EXPECT_EQ(visit.result["linkedRows"], 4);
  EXPECT_EQ(visit.result["tableRows"], 4);
  // 32 output frames less the 8 blanks. Row 3's single frame is shown four times from one file, so
  // the page has 24 images for 21 files.
  EXPECT_EQ(visit.result["images"], 24);
  EXPECT_EQ(visit.result["decoded"], 24);
  EXPECT_EQ(visit.result["reviewRows"], 2);
  EXPECT_EQ(visit.result["placeholders"],
            nlohmann::json::array({"row-1: no scene in the first clip", "row-3: no scene in the second clip"}));
  EXPECT_EQ(visit.result["sideways"], 0);
}

// The check above must be able to fail: a page that reaches out and misses a
// file is caught on both counts.
TEST(VisitPage, CatchesOutsideRequestsAndFailedLoads) {
  const auto chromium = testing::FindChromium();
  if (!chromium) GTEST_SKIP() << "Chromium is not installed";
  testing::ScratchDirectory scratch;
  // The relative name has to land where scratch.Path() points, so the test depends on
  // ScratchDirectory making its folder the current one.
  testing::WriteWholeFile("page.html",
                          "<!DOCTYPE html><meta http-equiv=\"Content-Security-Policy\" content=\"img-src 'self'\">"
                          "<img src=\"https://example.invalid/x.png\"><img src=\"missing.jpg\">");
  const testing::PageVisit visit =
      testing::VisitPage(*chromium, scratch.Path() / "page.html", "document.images.length", scratch.Path() / "profile");
  // The count takes in img elements whether they loaded or not, so 2 shows that the script ran on
  // this page.
  EXPECT_EQ(visit.result, 2);
  // One error is for the image that the page's own policy blocks and one for missing.jpg; the
  // browser may report more, hence no exact count.
  EXPECT_GE(visit.errors.size(), 2u) << ::testing::PrintToString(visit.errors);
  EXPECT_NE(std::find(visit.requests.begin(), visit.requests.end(), "https://example.invalid/x.png"),
            visit.requests.end());
}

}  // namespace
}  // namespace cutweave
