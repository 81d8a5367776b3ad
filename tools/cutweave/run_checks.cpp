// What the run checks before the alignment: files kept apart, clips that fit one stream, lists that fit their clips.
#include "tools/cutweave/run_checks.h"

#include <filesystem>
#include <utility>
#include <tuple>
#include <variant>
#include <vector>

#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "host/video_frames.h"
#include "tools/common/output_target.h"
#include "tools/cutweave/command_error.h"
#include "tools/cutweave/file_checks.h"
#include "tools/cutweave/fit_warnings.h"
#include "tools/cutweave/html_report.h"
#include "tools/cutweave/map_writer.h"
#include "tools/cutweave/scene_list_reading.h"
#include "tools/cutweave/source_warnings.h"

namespace cutweave {

namespace fs = std::filesystem;

namespace {

struct FilesOfOneRun {
  std::vector<NamedFile> inputs;
  std::vector<NamedFile> outputs;
};

// Every file the run names; the HTML report's thumbnails are known only once made.
FilesOfOneRun NamedFiles(const CutweaveOptions& options, const std::string& pluginPath) {
  FilesOfOneRun files;
  files.inputs = {{"the scene list", options.firstScenes}, {"the scene list", options.secondScenes}};
  if (!pluginPath.empty()) files.inputs.push_back({"the plug-in module", pluginPath});
  for (const ClipSource* source : {&options.firstClip, &options.secondClip}) {
    if (const auto* file = std::get_if<VideoFileSource>(source)) files.inputs.push_back({"the video file", file->path});
  }
  for (const ClipTimingOptions* timing : {&options.firstTiming, &options.secondTiming}) {
    if (!timing->timestampFile.empty()) files.inputs.push_back({"the timestamp file", timing->timestampFile});
  }
  files.outputs = {{"the report", ReportFileName}};
  if (!options.y4mPath.empty() && options.y4mPath != StandardOutputName)
    files.outputs.push_back({"--y4m", options.y4mPath});
  if (!options.mapPath.empty() && options.mapPath != StandardOutputName)
    files.outputs.push_back({"--map", options.mapPath});
  if (!options.sheetPath.empty()) files.outputs.push_back({"--sheet", options.sheetPath});
  if (!options.htmlFolder.empty())
    files.outputs.push_back({"the HTML page", (fs::path(options.htmlFolder) / HtmlPageName).string()});
  return files;
}

}  // namespace

void CheckFiles(const CutweaveOptions& options, const std::string& pluginPath) {
  const FilesOfOneRun files = NamedFiles(options, pluginPath);
  if (!options.htmlFolder.empty()) CheckIsFolderOrMissing({"--html", options.htmlFolder});
  if (options.y4mPath == StandardOutputName && options.mapPath == StandardOutputName)
    throw CommandError("--y4m and --map cannot both go to standard output.");
  CheckFilesApart(files.inputs, files.outputs);
}

void CheckSheetPagesApart(const CutweaveOptions& options, const std::vector<std::string>& pages) {
  FilesOfOneRun files = NamedFiles(options, options.pluginPath);
  // The first page is --sheet itself, checked with the rest before the run.
  for (std::size_t page = 1; page < pages.size(); ++page)
    files.outputs.push_back({"page " + std::to_string(page + 1) + " of --sheet", pages[page]});
  if (pages.size() > 1) CheckFilesApart(files.inputs, files.outputs);
}

std::vector<std::string> FilesOfTheRun(const CutweaveOptions& options) {
  std::vector<std::string> paths;
  const FilesOfOneRun files = NamedFiles(options, options.pluginPath);
  for (const auto* list : {&files.inputs, &files.outputs}) {
    for (const NamedFile& file : *list) paths.push_back(file.path);
  }
  return paths;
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

void CheckOutputsCanBeMade(const CutweaveOptions& options, const PClip& first) {
  const VideoInfo& vi = first->GetVideoInfo();
  for (const auto& [option, wanted] : {std::pair{"--y4m", !options.y4mPath.empty()},
                                       std::pair{"--html", !options.htmlFolder.empty()},
                                       std::pair{"--sheet", !options.sheetPath.empty()}}) {
    if (wanted && !vi.IsYV12())
      throw CommandError(std::string("Cutweave requires YV12, and the first clip is ") + PixelTypeName(vi.pixel_type) +
                         "; " + option + " needs the comparison clip's frames.");
  }
  if (!options.htmlFolder.empty() && (vi.width < 2 || vi.height < 2))
    throw CommandError("Cannot make a thumbnail of a frame smaller than 2x2 pixels, and the first clip's are " +
                       std::to_string(vi.width) + "x" + std::to_string(vi.height) + "; --html needs thumbnails.");
  if (!options.mapPath.empty() && options.mapPath != StandardOutputName) {
    std::vector<std::string> names{options.firstScenes, options.secondScenes};
    for (const ClipSource* source : {&options.firstClip, &options.secondClip}) {
      if (const auto* file = std::get_if<VideoFileSource>(source)) names.push_back(file->path);
    }
    for (const ClipTimingOptions* timing : {&options.firstTiming, &options.secondTiming}) {
      if (!timing->timestampFile.empty()) names.push_back(timing->timestampFile);
    }
    CheckNamesFitTheMap(options.mapPath, names);
  }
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
  // Files state their rates, and the run's timing notice says from them
  // whether the versions call for --align-by time; a pair of rates guessed
  // from the totals could only contradict it.
  const bool ratesStated = std::holds_alternative<VideoFileSource>(options.firstClip) &&
                           std::holds_alternative<VideoFileSource>(options.secondClip);
  if (!options.alignByTime && !ratesStated) {
    if (auto warning = RatePairWarning(firstTotal, secondTotal)) warn(*warning);
  }
}

std::optional<std::string> MatchWarning(const std::string& firstListName, const std::string& firstReadable,
                                        const std::string& secondListName, const std::string& secondReadable,
                                        std::int64_t rows, std::int64_t rowsWithBothSides) {
  if (!OneSidedWarning(rows, rowsWithBothSides)) return std::nullopt;
  std::vector<ListShortScenes> lists;
  for (const auto& [name, readable] : {std::pair{&firstListName, &firstReadable}, {&secondListName, &secondReadable}}) {
    ListShortScenes list{*name, 0, 0};
    try {
      for (const Scene& scene : ReadListOnce(*name, *readable, true).scenes) {
        ++list.scenes;
        if (SceneLength(scene) < VeryShortScene) ++list.shortScenes;
      }
    } catch (const SceneListError&) {
      // Read once already; a list that changed since is no reason to fail the warning.
    }
    lists.push_back(list);
  }
  return OneSidedWarning(rows, rowsWithBothSides, lists);
}

}  // namespace cutweave
