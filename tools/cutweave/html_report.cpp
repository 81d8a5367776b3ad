// The report folder fed from the frame pass: a thumbnail per distinct served frame, then the page, then old thumbnails cleared out.
#include "tools/cutweave/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cutweave/frame_plan.h"
#include "support/file_identity.h"
#include "support/output_file.h"
#include "support/quoting.h"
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

// The list, beside the page, of every thumbnail a page of ours wrote, one name
// a line: the clean-up removes only names it lists, so that no file of the
// user's (a scene list, another output) is taken for an old thumbnail
// because its name looks like one. A name goes in before its file is
// written, so a run cut short leaves none of its thumbnails unlisted.
constexpr std::string_view ThumbnailManifestName = ".cutweave-thumbnails";

// The names the manifest lists that have the form of a thumbnail and stand
// in the folder itself; none when there is no manifest.
std::set<std::string> ListedThumbnails(const std::filesystem::path& manifest) {
  static const std::regex ownName("(first|second)-[0-9]+-[0-9a-f]{16}\\.jpg");
  std::set<std::string> names;
  std::ifstream in(manifest, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (std::regex_match(line, ownName)) names.insert(line);
  }
  return names;
}

bool IsOneOf(const std::filesystem::path& file, const std::vector<std::string>& others) {
  return std::any_of(others.begin(), others.end(),
                     [&](const std::string& other) { return SameFile(file.string(), other); });
}

}  // namespace

bool HtmlReportAvailable() { return true; }

HtmlReportFolder::HtmlReportFolder(std::filesystem::path folder, const Alignment& summary,
                                   const VideoInfo& comparison, double pixelAspect, std::vector<std::string> runFiles)
    : folder_(std::move(folder)), pairs_(Pairs(summary.rows)), runFiles_(std::move(runFiles)) {
  std::error_code error;
  std::filesystem::create_directories(folder_ / ThumbnailFolder, error);
  if (error) throw std::runtime_error("Cannot create the report folder \"" + folder_.string() + "\": " + error.message());
  const std::filesystem::path manifest = folder_ / ThumbnailManifestName;
  if (IsOneOf(manifest, runFiles_))
    throw std::runtime_error("The HTML report's list of thumbnails " + Quoted(manifest.string()) +
                             " is a file the run reads or writes; give --html another folder.");
  earlier_ = ListedThumbnails(manifest);
  manifest_.open(manifest, std::ios::binary | std::ios::app);
  if (!manifest_) throw std::runtime_error("Cannot write " + Quoted(manifest.string()) + ": " + std::strerror(errno) + ".");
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
  const std::filesystem::path file = folder_ / ThumbnailFolder / name;
  if (IsOneOf(file, runFiles_))
    throw std::runtime_error("The thumbnail " + Quoted(file.string()) +
                             " would replace a file the run reads or writes; give --html another folder.");
  if (!earlier_.contains(name)) {
    manifest_ << name << '\n' << std::flush;
    if (!manifest_) throw std::runtime_error("Cannot write the HTML report's list of thumbnails in " +
                                             Quoted((folder_ / ThumbnailFolder).string()) + ".");
  }
  WriteWholeFile(file.string(), jpeg);
  written_.emplace(sourceFrame, name);
}

void HtmlReportFolder::WritePage(const Alignment& summary, HtmlPageContext context,
                                 std::span<const RowPictureCheck> checks) {
  context.thumbnailWidth = size_.width;
  context.thumbnailHeight = size_.height;
  std::vector<RowThumbnails> thumbnails(pairs_.size());
  for (std::size_t n = 0; n < names_.size(); ++n) {
    const auto file = written_.find(names_[n]);
    if (file == written_.end()) continue;
    thumbnails[n / FramesPerPair][n % FramesPerPair] = std::string(ThumbnailFolder) + "/" + file->second;
  }
  WriteWholeFile((folder_ / HtmlPageName).string(), HtmlReportPage(summary, thumbnails, context, checks));
  RemoveUnusedThumbnails();
}

// Once the new page stands: the listed thumbnails it does not show go, then
// the list holds what the page shows. A listed name that is now a file the
// run reads or writes, or no longer a regular file, stays.
void HtmlReportFolder::RemoveUnusedThumbnails() {
  std::set<std::string> used;
  for (const auto& entry : written_) used.insert(entry.second);
  const std::filesystem::path thumbnails = folder_ / ThumbnailFolder;
  std::string kept;
  for (const std::string& name : used) kept += name + "\n";
  for (const std::string& name : earlier_) {
    if (used.contains(name)) continue;
    const std::filesystem::path file = thumbnails / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)) || IsOneOf(file, runFiles_))
      continue;
    std::filesystem::remove(file, error);
    if (error) kept += name + "\n";
  }
  manifest_.close();
  WriteWholeFile((folder_ / ThumbnailManifestName).string(), kept);
}

void WriteHtmlReport(const std::filesystem::path& folder, const Alignment& summary, const PClip& comparison,
                     IScriptEnvironment& env, HtmlPageContext context, Progress* progress) {
  HtmlReportFolder report(folder, summary, comparison->GetVideoInfo(), context.pixelAspect, {});
  ServedFrameSink* const sinks[] = {&report};
  PassComparisonFrames(comparison, env, sinks, progress);
  report.WritePage(summary, std::move(context));
}

}  // namespace cutweave
