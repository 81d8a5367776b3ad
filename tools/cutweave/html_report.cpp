// Fetches the comparison clip's frames row by row, writes their thumbnails, then the page, then clears out old thumbnails.
#include "tools/cutweave/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cutweave/frame_plan.h"
#include "output/output_file.h"
#include "tools/cutweave/thumbnails.h"

namespace cutweave {
namespace {

constexpr std::string_view ThumbnailFolder = "thumbs";

// Which source frame a thumbnail shows, so that a frame served for several
// output frames is written once.
std::string SourceFrameName(const ComparisonFrame& source) {
  switch (source.source) {
    case FrameSource::FirstClip: return "first-" + std::to_string(source.frame);
    case FrameSource::SecondClip: return "second-" + std::to_string(source.frame);
    case FrameSource::Blank: break;
  }
  return "blank";
}

// The file name carries a digest of the picture too: a new run never
// rewrites a thumbnail that the page of an earlier one shows with other
// content, so an interrupted run leaves the old page with its own pictures.
std::string ThumbnailFileName(const std::string& sourceFrame, const std::string& jpeg) {
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(std::hash<std::string>{}(jpeg)));
  return sourceFrame + "-" + digest + ".jpg";
}

// Removes the thumbnails an earlier run made that the new page does not
// show. Only names of the forms this writer makes, now or before it tagged
// them with a digest, are touched; anything else in the folder stays.
void RemoveUnusedThumbnails(const std::filesystem::path& thumbnailFolder, const std::set<std::string>& used) {
  static const std::regex ownName("(first|second)-[0-9]+(-[0-9a-f]{16})?\\.jpg|blank(-[0-9a-f]{16})?\\.jpg");
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(thumbnailFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(error) || used.contains(name) || !std::regex_match(name, ownName)) continue;
    std::filesystem::remove(entry.path(), error);
  }
}


}  // namespace

bool HtmlReportAvailable() { return true; }

void WriteHtmlReport(const std::filesystem::path& folder, const Alignment& summary, const PClip& comparison,
                     IScriptEnvironment& env, HtmlPageContext context, Progress* progress) {
  std::error_code error;
  std::filesystem::create_directories(folder / ThumbnailFolder, error);
  if (error) throw std::runtime_error("Cannot create the report folder \"" + folder.string() + "\": " + error.message());

  const std::vector<AlignedPair> pairs = Pairs(summary.rows);
  if (ComparisonFrameCount(pairs) / FramesPerPair != static_cast<std::int64_t>(pairs.size())) {
    throw std::runtime_error("The alignment has too many rows for one comparison clip.");
  }
  const VideoInfo& info = comparison->GetVideoInfo();
  const double aspect = context.pixelAspect > 0 && std::isfinite(context.pixelAspect) ? context.pixelAspect : 1.0;
  const ThumbnailSize size = ThumbnailSizeFor(
      static_cast<int>(std::clamp(std::lround(info.width * aspect), 1L, 1L << 20)), info.height, ThumbnailWidth);
  context.thumbnailWidth = size.width;
  context.thumbnailHeight = size.height;
  ThumbnailEncoder encoder(size.width, size.height);

  const ProgressScope scope(progress);
  const int total = ComparisonFrameCount(pairs);
  std::map<std::string, std::string> written;  // source frame, file name
  std::set<std::string> used;
  std::vector<RowThumbnails> thumbnails(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    for (std::int32_t e = 0; e < FramesPerPair; ++e) {
      const auto n = static_cast<std::int32_t>(static_cast<std::int64_t>(k) * FramesPerPair + e);
      const ComparisonFrame source = MapComparisonFrame(pairs, n);
      // An absent side is a labelled placeholder on the page, not black pictures.
      if (source.source == FrameSource::Blank) {
        scope.Update(n + 1, total);
        continue;
      }
      const std::string sourceFrame = SourceFrameName(source);
      auto file = written.find(sourceFrame);
      if (file == written.end()) {
        const PVideoFrame frame = comparison->GetFrame(n, &env);
        if (!frame) throw std::runtime_error("The comparison clip gave no frame " + std::to_string(n) + ".");
        const std::string jpeg = encoder.Encode(*frame);
        const std::string name = ThumbnailFileName(sourceFrame, jpeg);
        WriteWholeFile((folder / ThumbnailFolder / name).string(), jpeg);
        file = written.emplace(sourceFrame, name).first;
        used.insert(name);
      }
      thumbnails[k][static_cast<std::size_t>(e)] = std::string(ThumbnailFolder) + "/" + file->second;
      scope.Update(n + 1, total);
    }
  }
  WriteWholeFile((folder / HtmlPageName).string(), HtmlReportPage(summary, thumbnails, context));
  RemoveUnusedThumbnails(folder / ThumbnailFolder, used);
}

}  // namespace cutweave
