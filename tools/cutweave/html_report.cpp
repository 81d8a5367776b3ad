// The report folder fed from the frame pass: a thumbnail per distinct served frame, then the page, then old thumbnails cleared out.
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
void RemoveUnusedThumbnails(const std::filesystem::path& thumbnailFolder, const std::map<std::string, std::string>& written) {
  std::set<std::string> used;
  for (const auto& entry : written) used.insert(entry.second);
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

HtmlReportFolder::HtmlReportFolder(std::filesystem::path folder, const Alignment& summary,
                                   const VideoInfo& comparison, double pixelAspect)
    : folder_(std::move(folder)), pairs_(Pairs(summary.rows)) {
  std::error_code error;
  std::filesystem::create_directories(folder_ / ThumbnailFolder, error);
  if (error) throw std::runtime_error("Cannot create the report folder \"" + folder_.string() + "\": " + error.message());
  if (ComparisonFrameCount(pairs_) / FramesPerPair != static_cast<std::int64_t>(pairs_.size())) {
    throw std::runtime_error("The alignment has too many rows for one comparison clip.");
  }
  const double aspect = pixelAspect > 0 && std::isfinite(pixelAspect) ? pixelAspect : 1.0;
  size_ = ThumbnailSizeFor(static_cast<int>(std::clamp(std::lround(comparison.width * aspect), 1L, 1L << 20)),
                           comparison.height, ThumbnailWidth);
  encoder_ = std::make_unique<ThumbnailEncoder>(size_.width, size_.height);
  names_.resize(pairs_.size() * FramesPerPair);
  for (std::size_t k = 0; k < pairs_.size(); ++k) {
    for (std::int32_t e = 0; e < FramesPerPair; ++e) {
      const auto n = static_cast<std::int32_t>(static_cast<std::int64_t>(k) * FramesPerPair + e);
      const ComparisonFrame source = MapComparisonFrame(pairs_, n);
      // An absent side is a labelled placeholder on the page, not black pictures.
      if (source.source == FrameSource::Blank) continue;
      names_[static_cast<std::size_t>(n)] = SourceFrameName(source);
    }
  }
}

bool HtmlReportFolder::Wants(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= names_.size()) return false;
  const std::string& name = names_[static_cast<std::size_t>(n)];
  return !name.empty() && !written_.contains(name);
}

void HtmlReportFolder::Take(int n, const VideoFrame& frame) {
  if (!Wants(n)) return;
  const std::string& sourceFrame = names_[static_cast<std::size_t>(n)];
  const std::string jpeg = encoder_->Encode(frame);
  const std::string name = ThumbnailFileName(sourceFrame, jpeg);
  WriteWholeFile((folder_ / ThumbnailFolder / name).string(), jpeg);
  written_.emplace(sourceFrame, name);
}

void HtmlReportFolder::WritePage(const Alignment& summary, HtmlPageContext context,
                                 std::span<const RowPictureCheck> checks) const {
  context.thumbnailWidth = size_.width;
  context.thumbnailHeight = size_.height;
  std::vector<RowThumbnails> thumbnails(pairs_.size());
  for (std::size_t n = 0; n < names_.size(); ++n) {
    const auto file = written_.find(names_[n]);
    if (file == written_.end()) continue;
    thumbnails[n / FramesPerPair][n % FramesPerPair] = std::string(ThumbnailFolder) + "/" + file->second;
  }
  WriteWholeFile((folder_ / HtmlPageName).string(), HtmlReportPage(summary, thumbnails, context, checks));
  RemoveUnusedThumbnails(folder_ / ThumbnailFolder, written_);
}

void WriteHtmlReport(const std::filesystem::path& folder, const Alignment& summary, const PClip& comparison,
                     IScriptEnvironment& env, HtmlPageContext context, Progress* progress) {
  HtmlReportFolder report(folder, summary, comparison->GetVideoInfo(), context.pixelAspect);
  ServedFrameSink* const sinks[] = {&report};
  PassComparisonFrames(comparison, env, sinks, progress);
  report.WritePage(summary, std::move(context));
}

}  // namespace cutweave
