// The cutweave command's run: sources, the script call, the report check, Y4M output and the summary.
#include "tools/cutweave/run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "host/script_environment.h"
#include "tools/cutweave/clip_writing.h"
#include "tools/cutweave/command_error.h"
#include "tools/cutweave/contact_sheet.h"
#include "tools/cutweave/html_report.h"
#include "tools/cutweave/map_writer.h"
#include "tools/cutweave/progress_line.h"
#include "tools/cutweave/report_check.h"
#include "tools/cutweave/thumbnails.h"
#include "tools/cutweave/y4m_writer.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleFileName = "cutweave.so";

// The module built beside this program, found through the program's own
// path so that the command works from any directory.
std::string DefaultPluginPath() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error)
    throw CommandError("Cannot find the directory of this program (" + error.message() +
                       "); name the plug-in module with --plugin.");
  return (program.parent_path() / kModuleFileName).string();
}

// The plug-in begins its own messages with "Cutweave: " for scripts; the
// command puts its own name in front, once.
std::string WithoutPluginPrefix(std::string message) {
  constexpr std::string_view prefix = "Cutweave: ";
  if (!message.starts_with(prefix)) return message;
  message.erase(0, prefix.size());
  if (!message.empty() && message[0] >= 'a' && message[0] <= 'z') message[0] = static_cast<char>(message[0] - 'a' + 'A');
  return message;
}

PClip EvaluateCutweave(ScriptEnvironment& env, const CutweaveOptions& options, const PClip& first,
                       const PClip& second) {
  std::vector<AVSValue> args{options.firstScenes.c_str(), options.secondScenes.c_str(), first, second};
  std::vector<const char*> names(args.size(), nullptr);
  for (const auto& [name, cost] : {std::pair{"skipcost", options.skipcost}, std::pair{"mergecost", options.mergecost}}) {
    if (!cost) continue;
    args.emplace_back(*cost);
    names.push_back(name);
  }
  PClip result = env.Invoke("Cutweave", ArrayOf(args), names.data()).AsClip();
  if (!result) throw CommandError("The Cutweave call gave no clip.");
  return result;
}

std::string Summary(const CutweaveOptions& options, const VideoInfo& vi, const fs::path& report) {
  std::string text = "cutweave: " + std::to_string(vi.num_frames / FramesPerPair) + " aligned rows in " +
                     report.string() + ", " + std::to_string(vi.num_frames) + " comparison frames";
  if (options.y4mPath.empty()) return text + " (not rendered; see --y4m)";
  return text + " written to " + (options.y4mPath == kStandardOutput ? "standard output" : options.y4mPath);
}

// Where a video source's warnings go: standard error, after wiping a progress
// line that may stand there, and nowhere with --quiet.
std::function<void(const std::string&)> SourceWarnings(const CutweaveOptions& options) {
  if (options.quiet) return [](const std::string&) {};
  return [](const std::string& text) {
    std::fprintf(stderr, "%scutweave: warning: %s\n", isatty(STDERR_FILENO) ? "\r\x1b[K" : "", text.c_str());
  };
}

// The whole of a file as bytes, read in text mode as the report was written.
std::string FileText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || !text) throw CommandError("Cannot read the report \"" + file.string() + "\".");
  return std::move(text).str();
}

// How the map names a source: a video file by its path (and stream), a test pattern as such.
std::string SourceName(const ClipSource& spec) {
  if (const auto* file = std::get_if<VideoFileSource>(&spec)) {
    return file->stream < 0 ? file->path : file->path + "#" + std::to_string(file->stream);
  }
  return "pattern";
}

MapClip MapClipOf(const ClipSource& spec, const std::string& sceneList, const PClip& clip) {
  const VideoInfo& vi = clip->GetVideoInfo();
  return {SourceName(spec), sceneList, vi.fps_numerator, vi.fps_denominator, vi.num_frames};
}

// The map and the HTML report show the plug-in's own alignment, read back
// from the report it has just written: the plug-in is the one aligner in the
// process, so the largest table is held once. The reading checks the report
// byte for byte against the scene lists and costs the plug-in was given.
void WriteAlignmentViews(ScriptEnvironment& env, const CutweaveOptions& options, const fs::path& report,
                         const PClip& first, const PClip& second, const PClip& comparison) {
  const AlignmentCosts costs{options.skipcost.value_or(DefaultSkipCost), options.mergecost.value_or(DefaultMergeCost)};
  const Alignment summary = AlignmentFromReport(FileText(report), ReadScenes(options.firstScenes),
                                                ReadScenes(options.secondScenes), costs, report.string());
  if (static_cast<std::int64_t>(summary.rows.size()) * FramesPerPair != comparison->GetVideoInfo().num_frames)
    throw CommandError("The report \"" + report.string() + "\" does not describe the comparison clip.");
  const MapClips clips{MapClipOf(options.firstClip, options.firstScenes, first),
                       MapClipOf(options.secondClip, options.secondScenes, second)};
  const video::PixelAspect aspect = video::PixelAspectOf(first);
  const double pixelAspect = static_cast<double>(aspect.numerator) / aspect.denominator;
  if (!options.mapPath.empty()) WriteMapFile(summary, clips, options.mapPath);
  if (!options.htmlFolder.empty()) {
    // Thumbnails of a long film take a while; a terminal sees how far they are.
    std::optional<ProgressLine> progress;
    if (!options.quiet && isatty(STDERR_FILENO)) {
      progress.emplace(stderr, std::chrono::milliseconds(100), std::chrono::steady_clock::now,
                       "making the thumbnails of frame");
    }
    WriteHtmlReport(options.htmlFolder, summary, comparison, env,
                    {.firstName = options.firstScenes,
                     .secondName = options.secondScenes,
                     .clips = clips,
                     .pixelAspect = pixelAspect},
                    progress ? &*progress : nullptr);
  }
  if (!options.sheetPath.empty()) WriteContactSheet(options.sheetPath, summary, comparison, env, pixelAspect);
}

// Everything the run does while the environment lives. Clips hold code of the
// module, so they go before the environment unloads it; script errors are
// turned into CommandError here because their texts live in the environment.
void Run(ScriptEnvironment& env, const CutweaveOptions& options) {
  try {
    if (!options.htmlFolder.empty() || !options.sheetPath.empty()) {
      if (!HtmlReportAvailable()) throw CommandError(std::string(HtmlNeedsFfmpegMessage));
      CheckThumbnailsCanBeMade();
    }
    env.LoadPlugin(options.pluginPath.empty() ? DefaultPluginPath().c_str() : options.pluginPath.c_str());
    const PClip first = OpenClipSource(options.firstClip, SourceOpening{1, std::nullopt, SourceWarnings(options)});
    SourceOpening secondOpening{2, std::nullopt, SourceWarnings(options)};
    if (!options.secondClipNative) {
      secondOpening.fitTo = video::FrameSize{first->GetVideoInfo().width, first->GetVideoInfo().height};
    }
    const PClip second = OpenClipSource(options.secondClip, secondOpening);

    const fs::path report = fs::absolute(ReportFileName);
    const ReportCheck reportCheck(report);
    const PClip comparison = EvaluateCutweave(env, options, first, second);
    reportCheck.ExpectWritten(comparison->GetVideoInfo().num_frames / FramesPerPair);

    if (!options.mapPath.empty() || !options.htmlFolder.empty() || !options.sheetPath.empty())
      WriteAlignmentViews(env, options, report, first, second, comparison);

    if (!options.y4mPath.empty()) {
      const bool showProgress = !options.quiet && options.y4mPath != kStandardOutput && isatty(STDERR_FILENO);
      std::optional<ProgressLine> progress;
      if (showProgress) progress.emplace(stderr);
      WriteClipAsY4m(comparison, env, options.y4mPath, progress ? &*progress : nullptr);
    }
    if (!options.quiet) std::fprintf(stderr, "%s\n", Summary(options, comparison->GetVideoInfo(), report).c_str());
  } catch (const AvisynthError& error) {
    throw CommandError(WithoutPluginPrefix(error.msg));
  } catch (const IScriptEnvironment::NotFound&) {
    throw CommandError("The plug-in module registered no function Cutweave.");
  }
}

}  // namespace

int RunCutweave(const CutweaveOptions& options) {
  try {
    ScriptEnvironment env;
    Run(env, options);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cutweave: %s\n", error.what());
    return 1;
  }
}

}  // namespace cutweave
