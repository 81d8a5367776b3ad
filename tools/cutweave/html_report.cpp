// Fetches the comparison clip's frames row by row, writes their thumbnails and then the page.
#include "tools/cutweave/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The thumbnail's name tells which source frame it shows, so a frame served
// for several output frames is written once.
std::string ThumbnailName(const ComparisonFrame& source) {
  switch (source.source) {
    case FrameSource::FirstClip: return "first-" + std::to_string(source.frame) + ".jpg";
    case FrameSource::SecondClip: return "second-" + std::to_string(source.frame) + ".jpg";
    case FrameSource::Blank: break;
  }
  return "blank.jpg";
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
  std::set<std::string> written;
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
      const std::string name = ThumbnailName(source);
      const std::string relative = std::string(ThumbnailFolder) + "/" + name;
      thumbnails[k][static_cast<std::size_t>(e)] = relative;
      if (!written.contains(name)) {
        const PVideoFrame frame = comparison->GetFrame(n, &env);
        if (!frame) throw std::runtime_error("The comparison clip gave no frame " + std::to_string(n) + ".");
        WriteWholeFile((folder / ThumbnailFolder / name).string(), encoder.Encode(*frame));
        written.insert(name);
      }
      scope.Update(n + 1, total);
    }
  }
  WriteWholeFile((folder / HtmlPageName).string(), HtmlReportPage(summary, thumbnails, context));
}

}  // namespace cutweave
