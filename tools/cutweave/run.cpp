// The cutweave command's run, phase by phase: checks, sources, the lists, their times, the Cutweave call, the outputs.
#include "tools/cutweave/run.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "support/quoting.h"
#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "host/script_environment.h"
#include "tools/common/diagnostics.h"
#include "tools/common/output_target.h"
#include "support/output_file.h"
#include "tools/cutweave/align_by_choice.h"
#include "tools/cutweave/alignment_times.h"
#include "tools/cutweave/clip_source.h"
#include "tools/cutweave/clip_timing.h"
#include "tools/cutweave/command_error.h"
#include "tools/cutweave/cutweave_call.h"
#include "tools/cutweave/fit_warnings.h"
#include "tools/cutweave/html_report.h"
#include "tools/cutweave/report_check.h"
#include "tools/cutweave/run_checks.h"
#include "tools/cutweave/run_outputs.h"
#include "tools/cutweave/scene_list_inputs.h"
#include "tools/cutweave/scene_list_reading.h"
#include "tools/cutweave/source_warnings.h"
#include "tools/cutweave/speed_up_check.h"
#include "tools/cutweave/views_alignment.h"
#include "tools/cutweave/thumbnails.h"
#include "tools/cutweave/timing_notice.h"
#include "tools/cutweave/working_folder.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

std::string Summary(const CutweaveOptions& options, const VideoInfo& vi, const fs::path& report) {
  std::string text = "cutweave: " + std::to_string(vi.num_frames / FramesPerPair) + " aligned rows in " +
                     report.string() + ", " + std::to_string(vi.num_frames) + " comparison frames";
  const bool views = !options.htmlFolder.empty() || !options.sheetPath.empty();
  if (options.y4mPath.empty()) return text + (views ? " (sampled for the views; --y4m writes them all)" : " (not rendered; see --y4m)");
  return text + " written to " + (options.y4mPath == StandardOutputName ? "standard output" : options.y4mPath);
}

// `message` with the absolute names the plug-in was given of the lists and
// timestamp files given relative replaced by the names as given.
std::string NamedAsGiven(std::string message, const CutweaveOptions& options) {
  for (const std::string* given : {&options.firstScenes, &options.secondScenes, &options.firstTiming.timestampFile,
                                   &options.secondTiming.timestampFile}) {
    if (given->empty()) continue;
    const std::string absolute = Quoted(fs::absolute(*given).string());
    const std::string asGiven = Quoted(*given);
    for (std::size_t at = message.find(absolute); at != std::string::npos; at = message.find(absolute, at + asGiven.size()))
      message.replace(at, absolute.size(), asGiven);
  }
  return message;
}

// A clip's timing, with a timestamp file that is no regular file (a pipe,
// `<(...)`) read once into a copy, since both the command and the plug-in
// read it; messages name it as given.
ClipTiming TimingReadOnce(const ClipTimingOptions& given, SceneListInputs& inputs, const PClip& clip,
                          const fs::path& scratch, const std::string& stem) {
  if (given.timestampFile.empty()) return ChooseClipTiming(given, clip, scratch, stem);
  ClipTimingOptions readable = given;
  readable.timestampFile = inputs.Readable(given.timestampFile, "timestamp file");
  ClipTiming timing = ChooseClipTiming(readable, clip, scratch, stem);
  timing.description = "the timestamp file " + Quoted(given.timestampFile);
  return timing;
}

// A clip's length and rate for --align-by auto: the rate given for it, else its own.
ClipLength ClipLengthOf(std::int64_t frames, const ClipTimingOptions& timing, const PClip& clip) {
  if (timing.fps) return {frames, timing.fps->numerator, timing.fps->denominator};
  const VideoInfo& vi = clip->GetVideoInfo();
  return {frames, vi.fps_numerator, vi.fps_denominator};
}

bool TimedByTimestamps(const CutweaveOptions& options, const PClip& first, const PClip& second) {
  if (!options.firstTiming.timestampFile.empty() || !options.secondTiming.timestampFile.empty()) return true;
  return (!options.firstTiming.fps && VariableRateTimesOf(first)) ||
         (!options.secondTiming.fps && VariableRateTimesOf(second));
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
    // Auto takes a variable rate's timestamps, so by time.
    const bool mayAlignByTime = options.alignByTime || options.alignByAuto;
    const PClip first = OpenClipSource(
        options.firstClip, SourceOpening{1, std::nullopt, SourceWarnings(options),
                                         VariableRateNote(mayAlignByTime, options.firstTiming, "first")});
    SourceOpening secondOpening{2, std::nullopt, SourceWarnings(options),
                                VariableRateNote(mayAlignByTime, options.secondTiming, "second")};
    if (!options.secondClipNative) {
      secondOpening.fitTo = video::FrameSize{first->GetVideoInfo().width, first->GetVideoInfo().height};
    }
    const PClip second = OpenClipSource(options.secondClip, secondOpening);
    if (!options.y4mPath.empty()) CheckClipsFitOneStream(first, second);
    CheckOutputsCanBeMade(options, first);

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
    // --align-by auto decides here, once the lists' lengths and the clips' rates are known.
    CutweaveOptions chosen = options;
    if (options.alignByAuto) {
      const AlignByChoice choice = ChooseAlignBy(ClipLengthOf(firstList.total, options.firstTiming, first),
                                                 ClipLengthOf(secondList.total, options.secondTiming, second),
                                                 TimedByTimestamps(options, first, second));
      chosen.alignByTime = choice.byTime;
      if (!options.quiet)
        std::fprintf(stderr, "cutweave: --align-by auto chose %s: %s.\n", choice.byTime ? "time" : "frames",
                     choice.reason.c_str());
    }
    WarnOfMisfits(chosen, firstList.total, first, secondList.total, second);
    std::optional<TimedClips> timed;
    std::optional<ScenesInUnits> inUnits;
    TimestampSecondsOfClips timestamps;
    if (chosen.alignByTime) {
      if (!scratch) scratch.emplace();
      timed = TimedClips{TimingReadOnce(chosen.firstTiming, sceneInputs, first, scratch->Path(), "first"),
                         TimingReadOnce(chosen.secondTiming, sceneInputs, second, scratch->Path(), "second")};
      TimesForAlignment times = [&] {
        try {
          return ReadTimesForAlignment(chosen, firstList.scenes, first, secondList.scenes, second, *timed);
        } catch (const CommandError& error) {
          throw CommandError(sceneInputs.NamedAsGiven(error.what()));
        }
      }();
      inUnits = std::move(times.inUnits);
      timestamps = std::move(times.timestamps);
    } else {
      timestamps = {OwnTimestampSeconds(first), OwnTimestampSeconds(second)};
    }

    // The plug-in writes its report into the current directory: a private
    // folder of the run's own while it runs, with every name it is given
    // made absolute. The report checked and read back is then this run's
    // even when other runs write theirs into the same folder at once, and
    // it replaces the report under its name only once every other output
    // is written, so a failed run leaves the earlier one.
    if (!scratch) scratch.emplace();
    const fs::path report = fs::absolute(ReportFileName);
    const fs::path written = scratch->Path() / ReportFileName;
    const ReportCheck reportCheck(written, report.string());
    const PClip comparison = [&] {
      const std::string firstScenes = fs::absolute(firstList.pluginPath).string();
      const std::string secondScenes = fs::absolute(secondList.pluginPath).string();
      std::optional<TimedClips> absolute = timed;
      if (absolute) {
        for (ClipTiming* timing : {&absolute->first, &absolute->second}) {
          if (!timing->timestampFile.empty()) timing->timestampFile = fs::absolute(timing->timestampFile).string();
        }
      }
      const InWorkingFolder inScratch(scratch->Path());
      return EvaluateCutweave(env, chosen, firstScenes, secondScenes, first, second, absolute);
    }();
    const std::optional<WrittenReport> rows =
        reportCheck.ExpectWritten(comparison->GetVideoInfo().num_frames / FramesPerPair);
    if (auto warning = rows ? MatchWarning(chosen.firstScenes, firstList.pluginPath, chosen.secondScenes,
                                           secondList.pluginPath, rows->rows, rows->withBothSides)
                            : std::nullopt)
      SourceWarnings(chosen)(*warning);
    const WrittenReportText reportText = ReadWrittenReport(written, report.string());
    // Put beside its target now, renamed into place last: the plug-in's own
    // file, already durable, when both folders share a file system.
    OutputFile reportFile(ReportFileName);
    reportFile.WriteLinkedTo(written.string(), reportText.text);

    if (inUnits) {
      const Alignment alignment =
          AlignmentOfTheViews(chosen, reportText, comparison, firstList.scenes, secondList.scenes, inUnits);
      if (auto warning = SpeedUpWarning(alignment, firstList.scenes, secondList.scenes, inUnits->second))
        SourceWarnings(chosen)(*warning);
    }
    WriteOutputs(env, chosen, reportText, first, second, comparison, firstList.scenes, secondList.scenes, inUnits,
                 timestamps);
    reportFile.CommitWithDirectory();
    if (!chosen.quiet) {
      std::fprintf(stderr, "cutweave: %s.\n",
                   TimingNotice(timed, first->GetVideoInfo(), second->GetVideoInfo(), timestamps).c_str());
      std::fprintf(stderr, "%s\n", Summary(chosen, comparison->GetVideoInfo(), report).c_str());
    }
  } catch (const AvisynthError& error) {
    throw CommandError(sceneInputs.NamedAsGiven(NamedAsGiven(WithoutPluginPrefix(error.msg), options)));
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
    PrintFailure(stderr, CommandName, FailureMessage(error));
    return ExitFailure;
  }
}

}  // namespace cutweave
