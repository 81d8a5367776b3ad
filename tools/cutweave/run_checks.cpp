// What the run checks before the alignment: files kept apart, clips that fit one stream, lists that fit their clips.
#include "tools/cutweave/run_checks.h"

#include <filesystem>
#include <tuple>
#include <variant>
#include <vector>

#include "cutweave/report.h"
#include "host/video_frames.h"
#include "tools/common/output_target.h"
#include "tools/cutweave/command_error.h"
#include "tools/cutweave/file_checks.h"
#include "tools/cutweave/fit_warnings.h"
#include "tools/cutweave/html_report.h"
#include "tools/cutweave/source_warnings.h"

namespace cutweave {

namespace fs = std::filesystem;

void CheckFiles(const CutweaveOptions& options, const std::string& pluginPath) {
  std::vector<NamedFile> inputs{{"the scene list", options.firstScenes},
                                {"the scene list", options.secondScenes},
                                {"the plug-in module", pluginPath}};
  for (const ClipSource* source : {&options.firstClip, &options.secondClip}) {
    if (const auto* file = std::get_if<VideoFileSource>(source)) inputs.push_back({"the video file", file->path});
  }
  std::vector<NamedFile> outputs{{"the report", ReportFileName}};
  if (!options.y4mPath.empty() && options.y4mPath != StandardOutputName) outputs.push_back({"--y4m", options.y4mPath});
  if (!options.mapPath.empty() && options.mapPath != StandardOutputName) outputs.push_back({"--map", options.mapPath});
  if (!options.sheetPath.empty()) outputs.push_back({"--sheet", options.sheetPath});
  if (!options.htmlFolder.empty()) {
    CheckIsFolderOrMissing({"--html", options.htmlFolder});
    outputs.push_back({"the HTML page", (fs::path(options.htmlFolder) / HtmlPageName).string()});
  }
  if (options.y4mPath == StandardOutputName && options.mapPath == StandardOutputName)
    throw CommandError("--y4m and --map cannot both go to standard output.");
  CheckFilesApart(inputs, outputs);
}

void CheckClipsFitOneStream(const PClip& first, const PClip& second) {
  const VideoInfo& one = first->GetVideoInfo();
  const VideoInfo& other = second->GetVideoInfo();
  if (!one.IsYV12() || (other.IsYV12() && other.width == one.width && other.height == one.height)) return;
  throw CommandError("The second clip's frames are " + std::to_string(other.width) + " x " +
                     std::to_string(other.height) + " " + PixelTypeName(other.pixel_type) +
                     ", but a Y4M stream holds the first clip's, " + std::to_string(one.width) + " x " +
                     std::to_string(one.height) + " " + PixelTypeName(one.pixel_type) +
                     "; give clips of one size and format, or let --second-clip-size fit scale a video file.");
}

void WarnOfMisfits(const CutweaveOptions& options, std::int64_t firstTotal, const PClip& first,
                   std::int64_t secondTotal, const PClip& second) {
  const auto warn = SourceWarnings(options);
  for (const auto& [side, name, total, source, clip] :
       {std::tuple{"first", &options.firstScenes, firstTotal, &options.firstClip, &first},
        std::tuple{"second", &options.secondScenes, secondTotal, &options.secondClip, &second}}) {
    // A test pattern serves any frame number; only a file has a frame count to check.
    const auto* file = std::get_if<VideoFileSource>(source);
    if (file == nullptr) continue;
    if (auto warning = ListLengthWarning(side, *name, total, file->path, (*clip)->GetVideoInfo().num_frames))
      warn(*warning);
  }
  if (!options.alignByTime) {
    if (auto warning = RatePairWarning(firstTotal, secondTotal)) warn(*warning);
  }
}

}  // namespace cutweave
