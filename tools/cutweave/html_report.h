// Writes the HTML report folder: index.html and a thumbnail of every distinct frame the comparison clip serves.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"
#include "host/plugin_interface.h"
#include "tools/common/progress_line.h"
#include "tools/cutweave/frame_pass.h"
#include "tools/cutweave/html_page.h"
#include "tools/cutweave/picture_marks.h"
#include "tools/cutweave/thumbnails.h"

namespace cutweave {

// What --html says in a build without FFmpeg's libraries.
inline constexpr std::string_view HtmlNeedsFfmpegMessage =
    "--html and --sheet need FFmpeg's libraries (libavcodec and libswscale), and this build of cutweave has none.";

// Whether this build can write HTML reports and contact sheets.
bool HtmlReportAvailable();

// The file name of the page inside the report folder.
inline constexpr std::string_view HtmlPageName = "index.html";

// The width of every thumbnail in pixels; the height follows the first clip's shape.
inline constexpr int ThumbnailWidth = 128;

// The report folder while the frame pass feeds it: made at construction,
// then one thumbnail under "thumbs/" for every distinct source frame of the
// rows' output frames (a side without a scene has none), then the page.
class HtmlReportFolder final : public ServedFrameSink {
 public:
  // Creates `folder` and its "thumbs/"; throws std::runtime_error naming it
  // when it cannot, and when the rows are too many for one comparison clip.
  // `runFiles` are every file the run reads or writes besides: no thumbnail
  // is written over one, and the clean-up removes none.
  HtmlReportFolder(std::filesystem::path folder, const Alignment& summary, const VideoInfo& comparison,
                   double pixelAspect, std::vector<std::string> runFiles);

  bool Wants(int n) const override;
  void Take(int n, const VideoFrame& frame) override;

  // Writes index.html with these checks of the pictures (none, or one per
  // row), then removes the thumbnails that earlier pages of ours wrote,
  // as their list beside the page tells, and the new page does not show.
  void WritePage(const Alignment& summary, HtmlPageContext context, std::span<const RowPictureCheck> checks = {});

 private:
  void RemoveUnusedThumbnails();

  std::filesystem::path folder_;
  std::vector<AlignedPair> pairs_;
  std::vector<std::string> names_;               // per output frame: its source frame, empty for a blank side
  std::map<std::string, std::string> written_;  // source frame, thumbnail file name
  ThumbnailSize size_;
  std::unique_ptr<ThumbnailEncoder> encoder_;
  std::vector<std::string> runFiles_;  // files the run reads or writes, never replaced or removed
  std::set<std::string> earlier_;      // thumbnails earlier pages of ours wrote, by their list
  std::ofstream manifest_;             // that list, each new thumbnail added before it is written
};

// Creates `folder` if needed and writes the page and, under "thumbs/", one
// JPEG file per distinct frame that the comparison clip serves for the rows'
// output frames 8k to 8k + 7 (the same source frame is fetched and written
// once), named after the frame and a digest of its picture. Every file is
// written whole (see OutputFile), the thumbnails before the page, and the
// thumbnails of an earlier run that the new page does not show are removed
// afterwards, so a reader sees the old page with its pictures or the new one
// with its own; only thumbnails that a page of ours listed as written are
// removed. `comparison` is the clip that the rows' alignment produced; its
// frames are fetched through `env`. Throws std::runtime_error naming the
// folder or file that cannot be written, AvisynthError when the clip refuses
// a frame, and a std::runtime_error with HtmlNeedsFfmpegMessage when
// HtmlReportAvailable() is false. `progress`, when given, hears of every
// output frame dealt with and of the end.
void WriteHtmlReport(const std::filesystem::path& folder, const Alignment& summary, const PClip& comparison,
                     IScriptEnvironment& env, HtmlPageContext context, Progress* progress = nullptr);

}  // namespace cutweave
