// The cutweave command's run: sources, the script call, the report check, Y4M output and the summary.
#include "tools/cutweave/run.h"

#include <algorithm>
#include <memory>
#include <span>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <variant>
#include <vector>

#include "align/duration_alignment.h"
#include "align/quoting.h"
#include "align/scene_list_reader.h"
#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "host/script_environment.h"
#include "host/video_frames.h"
#include "tools/common/diagnostics.h"
#include "tools/common/module_place.h"
#include "tools/common/output_target.h"
#include "tools/common/progress_line.h"
#include "tools/cutweave/clip_timing.h"
#include "tools/cutweave/clip_writing.h"
#include "tools/cutweave/command_error.h"
#include "tools/cutweave/contact_sheet.h"
#include "tools/cutweave/frame_pass.h"
#include "tools/cutweave/file_checks.h"
#include "tools/cutweave/fit_warnings.h"
#include "tools/cutweave/html_report.h"
#include "tools/cutweave/map_writer.h"
#include "tools/cutweave/picture_marks.h"
#include "tools/cutweave/picture_sampler.h"
#include "tools/cutweave/report_check.h"
#include "tools/cutweave/scene_list_inputs.h"
#include "tools/cutweave/thumbnails.h"
#include "tools/cutweave/y4m_writer.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleFileName = "cutweave.so";
constexpr const char* CommandName = "cutweave";

// The module built beside this program, or installed with it, found through
// the program's own path so that the command works from any directory.
std::string DefaultPluginPath() {
  std::error_code error;
  const fs::path path = ProgramModulePath(kModuleFileName, error);
  if (error)
    throw CommandError("Cannot find the directory of this program (" + error.message() +
                       "); name the plug-in module with --plugin.");
  return path.string();
}

// The plug-in begins its own messages with "Cutweave: " for scripts; the
// command puts its own name in front, once.
constexpr std::string_view MessagePrefixOfPlugin = "Cutweave: ";

std::string WithoutPluginPrefix(std::string message) {
  constexpr std::string_view prefix = MessagePrefixOfPlugin;
  if (!message.starts_with(prefix)) return message;
  message.erase(0, prefix.size());
  if (!message.empty() && message[0] >= 'a' && message[0] <= 'z') message[0] = static_cast<char>(message[0] - 'a' + 'A');
  return message;
}

// How the two clips' frame times reach the plug-in when aligning by time.
struct TimedClips {
  ClipTiming first;
  ClipTiming second;
};

// The frame times a clip's seconds come from in the map and the page, when
// they are timestamps rather than its rate.
struct TimestampSeconds {
  std::shared_ptr<const FrameTiming> times;  // empty: the seconds are the rate's
  std::string timestampFile;                 // the file given for them; empty: the video file's own
};

struct TimestampSecondsOfClips {
  TimestampSeconds first;
  TimestampSeconds second;
};

PClip EvaluateCutweave(ScriptEnvironment& env, const CutweaveOptions& options, const std::string& firstScenes,
                       const std::string& secondScenes, const PClip& first, const PClip& second,
                       const std::optional<TimedClips>& timed) {
  std::vector<AVSValue> args{firstScenes.c_str(), secondScenes.c_str(), first, second};
  std::vector<const char*> names(args.size(), nullptr);
  for (const auto& [name, cost] : {std::pair{"skipcost", options.skipcost}, std::pair{"mergecost", options.mergecost}}) {
    if (!cost) continue;
    args.emplace_back(*cost);
    names.push_back(name);
  }
  if (timed) {
    args.emplace_back(true);
    names.push_back("bytime");
    for (const auto& [name, file] : {std::pair{"firsttimestamps", &timed->first.timestampFile},
                                     std::pair{"secondtimestamps", &timed->second.timestampFile}}) {
      if (file->empty()) continue;
      args.emplace_back(file->c_str());
      names.push_back(name);
    }
  }
  PClip result = env.Invoke("Cutweave", ArrayOf(args), names.data()).AsClip();
  if (!result) throw CommandError("The Cutweave call gave no clip.");
  return result;
}

std::string Summary(const CutweaveOptions& options, const VideoInfo& vi, const fs::path& report) {
  std::string text = "cutweave: " + std::to_string(vi.num_frames / FramesPerPair) + " aligned rows in " +
                     report.string() + ", " + std::to_string(vi.num_frames) + " comparison frames";
  if (options.y4mPath.empty()) return text + " (not rendered; see --y4m)";
  return text + " written to " + (options.y4mPath == StandardOutputName ? "standard output" : options.y4mPath);
}

// Where a video source's warnings go: standard error, after wiping a progress
// line that may stand there, and nowhere with --quiet.
std::function<void(const std::string&)> SourceWarnings(const CutweaveOptions& options) {
  if (options.quiet) return [](const std::string&) {};
  return [](const std::string& text) { PrintWarning(stderr, CommandName, text); };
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

// A rate given for alignment by time stands for the clip's own; timestamps,
// where the clip has them, give its seconds.
MapClip MapClipOf(const ClipSource& spec, const std::string& sceneList, const PClip& clip,
                  const ClipTimingOptions& timing, const TimestampSeconds& timestamps) {
  const VideoInfo& vi = clip->GetVideoInfo();
  MapClip mapClip{SourceName(spec), sceneList, vi.fps_numerator, vi.fps_denominator, vi.num_frames,
                  timestamps.times, timestamps.timestampFile};
  if (timing.fps && timing.fps->numerator <= UINT_MAX && timing.fps->denominator <= UINT_MAX) {
    mapClip.fpsNumerator = static_cast<unsigned>(timing.fps->numerator);
    mapClip.fpsDenominator = static_cast<unsigned>(timing.fps->denominator);
  }
  return mapClip;
}

// The map, the HTML report and the sheet show the plug-in's own alignment,
// read back from the report it has just written: the plug-in is the one
// aligner in the process, so the largest table is held once. The reading
// checks the report byte for byte against the scene lists and costs the
// plug-in was given.
Alignment AlignmentOfTheViews(const CutweaveOptions& options, const fs::path& report, const PClip& comparison,
                              const SceneList& firstList, const SceneList& secondList,
                              const std::optional<ListsInUnits>& inUnits) {
  const AlignmentCosts costs{options.skipcost.value_or(DefaultSkipCost), options.mergecost.value_or(DefaultMergeCost)};
  Alignment summary = AlignmentFromReport(FileText(report), std::span(firstList).subspan(1),
                                          std::span(secondList).subspan(1), costs, report.string());
  if (static_cast<std::int64_t>(summary.rows.size()) * FramesPerPair != comparison->GetVideoInfo().num_frames)
    throw CommandError("The report " + Quoted(report.string()) + " does not describe the comparison clip.");
  // By time, the rows cost what the plug-in's table counted: lengths in frames of the first clip.
  if (inUnits) RestateCostsInUnits(summary, *inUnits);
  return summary;
}

// A progress line on a terminal for work that takes a while: rendering Y4M
// into a file, or making thumbnails.
std::unique_ptr<ProgressLine> PassProgress(const CutweaveOptions& options) {
  const bool y4mToFile = !options.y4mPath.empty() && options.y4mPath != StandardOutputName;
  const bool wanted = !options.quiet && (y4mToFile || !options.htmlFolder.empty());
  const char* action = options.y4mPath.empty() ? "making the thumbnails of frame" : "writing frame";
  return TerminalProgressLine(stderr, {.tool = CommandName, .action = action}, wanted);
}

// Tells each video file the frames the pass will ask of it, in order, so
// that both files decode on their own threads while the other is served.
// Every sink is asked before the pass whether it wants each frame; a sink
// that later declines a frame (a thumbnail written already) only costs a
// frame decoded for nothing.
void DecodeAheadOfThePass(const PClip& first, const PClip& second, const std::vector<AlignedPair>& pairs,
                          std::span<ServedFrameSink* const> sinks) {
  std::vector<int> firstFrames, secondFrames;
  const int total = ComparisonFrameCount(pairs);
  for (int n = 0; n < total; ++n) {
    if (std::none_of(sinks.begin(), sinks.end(), [n](const ServedFrameSink* sink) { return sink->Wants(n); })) continue;
    const ComparisonFrame source = MapComparisonFrame(pairs, n);
    if (source.source == FrameSource::FirstClip) firstFrames.push_back(source.frame);
    if (source.source == FrameSource::SecondClip) secondFrames.push_back(source.frame);
  }
  video::DecodeAhead(first, std::move(firstFrames));
  video::DecodeAhead(second, std::move(secondFrames));
}

// Whether the run writes a view of the alignment: the map, the HTML report or the sheet.
bool WantsViews(const CutweaveOptions& options) {
  return !options.mapPath.empty() || !options.htmlFolder.empty() || !options.sheetPath.empty();
}

// Whether either clip comes from a video file rather than a test pattern.
bool HasVideoFiles(const CutweaveOptions& options) {
  return std::holds_alternative<VideoFileSource>(options.firstClip) ||
         std::holds_alternative<VideoFileSource>(options.secondClip);
}

// Whether the run needs the lists' scenes rather than their totals alone: to
// align by time, and to check the report it reads back for the views or for
// decoding video files ahead (see WriteOutputs).
bool NeedsTheScenes(const CutweaveOptions& options) {
  return options.alignByTime || WantsViews(options) || HasVideoFiles(options);
}

// Every output made of served frames takes them in one pass, so that each
// frame is decoded once however many outputs need it: the Y4M stream, the
// thumbnails, the middle samples whose pictures the marks compare (when a
// clip is a video file) and the sheet's samples. The map, the page and the
// sheet are written once the marks are known.
void WriteOutputs(ScriptEnvironment& env, const CutweaveOptions& options, const fs::path& report, const PClip& first,
                  const PClip& second, const PClip& comparison, const SceneList& firstList,
                  const SceneList& secondList, const std::optional<ListsInUnits>& inUnits,
                  const TimestampSecondsOfClips& timestamps) {
  const bool views = WantsViews(options);
  if (!views && options.y4mPath.empty()) return;
  const bool videoFiles = HasVideoFiles(options);
  // Decoding ahead needs the rows too, to know which frames come when.
  const Alignment summary = views || videoFiles ? AlignmentOfTheViews(options, report, comparison, firstList, secondList, inUnits)
                                                : Alignment{};
  const video::PixelAspect aspect = video::PixelAspectOf(first);
  const double pixelAspect = static_cast<double>(aspect.numerator) / aspect.denominator;
  const VideoInfo& vi = comparison->GetVideoInfo();

  std::vector<ServedFrameSink*> sinks;
  std::optional<Y4mClipWriter> y4m;
  std::optional<HtmlReportFolder> html;
  std::optional<PictureSampler> sampler;
  std::unique_ptr<ContactSheet> sheet;
  if (!options.y4mPath.empty()) sinks.push_back(&y4m.emplace(options.y4mPath, vi));
  if (!options.htmlFolder.empty()) sinks.push_back(&html.emplace(options.htmlFolder, summary, vi, pixelAspect));
  if (views && videoFiles) sinks.push_back(&sampler.emplace(Pairs(summary.rows)));
  if (!options.sheetPath.empty()) {
    sheet = NewContactSheet(options.sheetPath, summary, vi, pixelAspect);
    sinks.push_back(sheet.get());
  }
  if (!sinks.empty()) {
    if (videoFiles) DecodeAheadOfThePass(first, second, Pairs(summary.rows), sinks);
    const auto progress = PassProgress(options);
    PassComparisonFrames(comparison, env, sinks, progress.get());
  }
  if (y4m) y4m->Finish();

  const std::vector<RowPictureCheck> checks =
      sampler ? CheckPictures(summary.rows, sampler->Pictures()) : std::vector<RowPictureCheck>{};
  const MapClips clips{
      MapClipOf(options.firstClip, options.firstScenes, first, options.firstTiming, timestamps.first),
      MapClipOf(options.secondClip, options.secondScenes, second, options.secondTiming, timestamps.second)};
  if (!options.mapPath.empty())
    WriteMapFile(summary, clips, options.mapPath, checks,
                 options.alignByTime ? MapAlignedBy::Time : MapAlignedBy::Frames);
  if (html) {
    html->WritePage(summary,
                    {.firstName = options.firstScenes,
                     .secondName = options.secondScenes,
                     .clips = clips,
                     .pixelAspect = pixelAspect},
                    checks);
  }
  if (sheet) sheet->Finish(checks);
}

// Every output the run writes must be a file of its own, apart from every
// input, and the HTML report's folder a folder.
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

// A Y4M stream holds frames of one size and format, the first clip's; a
// second clip whose frames differ is refused before any output is touched,
// rather than at its first frame. A first clip that is not YV12 is the
// plug-in's to refuse, on its first frame request.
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

// A scene list as the run reads it, once: a pipe gives its content only once,
// so a list that is no regular file reaches the plug-in as a copy.
struct SceneListInput {
  std::int64_t total = 0;  // the frame after its last scene
  SceneList scenes;        // the placeholder, then the list's scenes; empty when the run needs the total alone
  std::string pluginPath;  // the file the plug-in reads
};

// The list `path` names, read from `readable`: the path itself, or the copy
// SceneListInputs made of a list that is no regular file. Without `scenes`
// only its total is read, with the same errors; the plug-in reads the rest.
SceneListInput ReadListOnce(const std::string& path, const std::string& readable, bool scenes) {
  if (!scenes) return {ReadSceneListTotal(readable, path), {}, readable};
  SceneList list = ReadSceneList(readable, path);
  const std::int64_t total = list.back().end;
  return {total, std::move(list), readable};
}

// Lists that do not fit their clips or each other get a warning each, on
// standard error, before the alignment runs.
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

// Both lists in frames of the first clip, as the plug-in will align them,
// for the map and the HTML report; and each clip's timestamps, where the
// times are timestamps, for their seconds.
struct TimesForAlignment {
  ListsInUnits inUnits;
  TimestampSecondsOfClips timestamps;
};

TimestampSeconds TimestampSecondsOf(const ClipTiming& timing, FrameTiming times, const ClipTimingOptions& options) {
  if (!timing.fromTimestamps) return {};
  return {std::make_shared<const FrameTiming>(std::move(times)), options.timestampFile};
}

TimesForAlignment ReadTimesForAlignment(const CutweaveOptions& options, const SceneList& firstList, const PClip& first,
                                        const SceneList& secondList, const PClip& second, const TimedClips& timed) {
  try {
    FrameTiming firstTimes = ReadClipTiming(timed.first, first->GetVideoInfo());
    FrameTiming secondTimes = ReadClipTiming(timed.second, second->GetVideoInfo());
    ListsInUnits inUnits =
        InFirstClipFrames(firstList, firstTimes, "the first clip (" + timed.first.description + ")", secondList,
                          secondTimes, "the second clip (" + timed.second.description + ")");
    return {std::move(inUnits),
            {TimestampSecondsOf(timed.first, std::move(firstTimes), options.firstTiming),
             TimestampSecondsOf(timed.second, std::move(secondTimes), options.secondTiming)}};
  } catch (const TimingError& error) {
    throw CommandError(error.what());
  }
}

// By frames, a variable-rate video file's own timestamps still give its seconds.
TimestampSeconds OwnTimestampSeconds(const PClip& clip) {
  std::optional<FrameTiming> times = VariableRateTimesOf(clip);
  if (!times) return {};
  return {std::make_shared<const FrameTiming>(std::move(*times)), std::string()};
}

// Everything the run does while the environment lives. Clips hold code of the
// module, so they go before the environment unloads it; script errors are
// turned into CommandError here because their texts live in the environment.
void Run(ScriptEnvironment& env, const CutweaveOptions& options) {
  SceneListInputs sceneInputs;
  try {
    if (!options.htmlFolder.empty() || !options.sheetPath.empty()) {
      if (!HtmlReportAvailable()) throw CommandError(std::string(HtmlNeedsFfmpegMessage));
      CheckThumbnailsCanBeMade();
    }
    const std::string pluginPath = options.pluginPath.empty() ? DefaultPluginPath() : options.pluginPath;
    CheckFiles(options, pluginPath);
    env.LoadPlugin(pluginPath.c_str());
    const PClip first = OpenClipSource(
        options.firstClip, SourceOpening{1, std::nullopt, SourceWarnings(options),
                                         VariableRateNote(options.alignByTime, options.firstTiming, "first")});
    SourceOpening secondOpening{2, std::nullopt, SourceWarnings(options),
                                VariableRateNote(options.alignByTime, options.secondTiming, "second")};
    if (!options.secondClipNative) {
      secondOpening.fitTo = video::FrameSize{first->GetVideoInfo().width, first->GetVideoInfo().height};
    }
    const PClip second = OpenClipSource(options.secondClip, secondOpening);
    if (!options.y4mPath.empty()) CheckClipsFitOneStream(first, second);

    // Read as the plug-in reads them, the second first, for the warnings and,
    // where the run needs them, the scenes; the plug-in's own reading gives
    // the same lists.
    // A list that is no regular file is read once into a copy the plug-in reads too;
    // the scratch folder holds the files made for the alignment by time until the run ends.
    std::optional<ScratchFolder> scratch;
    SceneListInput secondList, firstList;
    try {
      const bool scenes = NeedsTheScenes(options);
      secondList = ReadListOnce(options.secondScenes, sceneInputs.Readable(options.secondScenes), scenes);
      firstList = ReadListOnce(options.firstScenes, sceneInputs.Readable(options.firstScenes), scenes);
    } catch (const SceneListError& error) {
      // The library's message follows a program's prefix, as the plug-in's does.
      throw CommandError(WithoutPluginPrefix(std::string(MessagePrefixOfPlugin) + error.what()));
    }
    WarnOfMisfits(options, firstList.total, first, secondList.total, second);
    std::optional<TimedClips> timed;
    std::optional<ListsInUnits> inUnits;
    TimestampSecondsOfClips timestamps;
    if (options.alignByTime) {
      if (!scratch) scratch.emplace();
      timed = TimedClips{ChooseClipTiming(options.firstTiming, first, scratch->Path(), "first"),
                         ChooseClipTiming(options.secondTiming, second, scratch->Path(), "second")};
      TimesForAlignment times =
          ReadTimesForAlignment(options, firstList.scenes, first, secondList.scenes, second, *timed);
      inUnits = std::move(times.inUnits);
      timestamps = std::move(times.timestamps);
    } else {
      timestamps = {OwnTimestampSeconds(first), OwnTimestampSeconds(second)};
    }

    const fs::path report = fs::absolute(ReportFileName);
    const ReportCheck reportCheck(report);
    const PClip comparison = EvaluateCutweave(env, options, firstList.pluginPath, secondList.pluginPath, first, second, timed);
    const std::optional<WrittenReport> written =
        reportCheck.ExpectWritten(comparison->GetVideoInfo().num_frames / FramesPerPair);
    if (auto warning = written ? OneSidedWarning(written->rows, written->withBothSides) : std::nullopt)
      SourceWarnings(options)(*warning);

    WriteOutputs(env, options, report, first, second, comparison, firstList.scenes, secondList.scenes, inUnits,
                 timestamps);
    if (!options.quiet) std::fprintf(stderr, "%s\n", Summary(options, comparison->GetVideoInfo(), report).c_str());
  } catch (const AvisynthError& error) {
    throw CommandError(sceneInputs.NamedAsGiven(WithoutPluginPrefix(error.msg)));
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
    PrintFailure(stderr, CommandName, error.what());
    return ExitFailure;
  }
}

}  // namespace cutweave
