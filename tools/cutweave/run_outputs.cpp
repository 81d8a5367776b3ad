// The run's outputs after the Cutweave call: the Y4M stream, the thumbnails, the map, the HTML report and the sheet.
#include "tools/cutweave/source_warnings.h"
#include "tools/cutweave/run_outputs.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cutweave/frame_plan.h"
#include "host/video_frames.h"
#include "tools/common/output_target.h"
#include "tools/common/progress_line.h"
#include "tools/cutweave/clip_writing.h"
#include "tools/cutweave/command_error.h"
#include "tools/cutweave/contact_sheet.h"
#include "tools/cutweave/frame_pass.h"
#include "tools/cutweave/html_report.h"
#include "tools/cutweave/map_writer.h"
#include "tools/cutweave/picture_marks.h"
#include "tools/cutweave/picture_sampler.h"
#include "tools/cutweave/run_checks.h"
#include "tools/cutweave/sheet_pages.h"
#include "tools/cutweave/thumbnails.h"
#include "tools/cutweave/views_alignment.h"
#include "tools/cutweave/y4m_writer.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

// How the map names a source: a video file by its path (and stream), a test pattern as such.
std::string SourceName(const ClipSource& source) {
  if (const auto* file = std::get_if<VideoFileSource>(&source)) {
    return file->stream < 0 ? file->path : file->path + "#" + std::to_string(file->stream);
  }
  return "pattern";
}

// A rate given for alignment by time stands for the clip's own; timestamps,
// where the clip has them, give its seconds.
MapClip MapClipOf(const ClipSource& source, const std::string& sceneList, const PClip& clip,
                  const ClipTimingOptions& timing, const TimestampSeconds& timestamps) {
  const VideoInfo& vi = clip->GetVideoInfo();
  MapClip mapClip{SourceName(source), sceneList, vi.fps_numerator, vi.fps_denominator, vi.num_frames,
                  timestamps.times, timestamps.timestampFile};
  if (timing.fps && timing.fps->numerator <= UINT_MAX && timing.fps->denominator <= UINT_MAX) {
    mapClip.fpsNumerator = static_cast<unsigned>(timing.fps->numerator);
    mapClip.fpsDenominator = static_cast<unsigned>(timing.fps->denominator);
  }
  return mapClip;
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

// "H:MM:SS" of `seconds`, rounded down.
std::string ClockTime(double seconds) {
  const auto whole = static_cast<long long>(std::max(0.0, std::min(seconds, 1e9)));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// The clips' names and each row's start, the first clip's where it has a
// scene there, else the second's.
SheetLabels SheetLabelsOf(const Alignment& summary, const MapClips& clips) {
  SheetLabels labels{clips.first.name + " (" + clips.first.sceneList + ")",
                     clips.second.name + " (" + clips.second.sceneList + ")", {}};
  for (const AlignmentRow& row : summary.rows) {
    labels.rowTimes.push_back(row.pair.hasFirst ? ClockTime(clips.first.Seconds(row.pair.first.start))
                                                : ClockTime(clips.second.Seconds(row.pair.second.start)));
  }
  return labels;
}

}  // namespace

bool NeedsTheScenes(const CutweaveOptions& options) {
  return options.alignByTime || options.alignByAuto || WantsViews(options) || HasVideoFiles(options);
}

void WriteOutputs(ScriptEnvironment& env, const CutweaveOptions& options, const WrittenReportText& report, const PClip& first,
                  const PClip& second, const PClip& comparison, std::span<const Scene> firstList,
                  std::span<const Scene> secondList, const std::optional<ScenesInUnits>& inUnits,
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
  // The comparison clip has the first clip's frames, and so its pixel shape.
  if (!options.y4mPath.empty())
    sinks.push_back(&y4m.emplace(options.y4mPath, vi, std::pair{aspect.numerator, aspect.denominator}));
  if (!options.htmlFolder.empty()) sinks.push_back(&html.emplace(options.htmlFolder, summary, vi, pixelAspect, FilesOfTheRun(options)));
  if (views && videoFiles) sinks.push_back(&sampler.emplace(Pairs(summary.rows)));
  if (!options.sheetPath.empty()) {
    CheckSheetPagesApart(options, SheetPageNames(options.sheetPath, summary.rows.size()));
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
  // Every warning so far, the pictures' pass's among them.
  const std::vector<std::string> warnings = WarningsSoFar();
  // With the pictures, the matches' frame-exact shifts, for the map and the page.
  const std::vector<std::optional<RowRefinement>> refinements =
      options.pictures && (!options.mapPath.empty() || html)
          ? RefineShifts(summary.rows, first, second, env, options.refineFrames)
          : std::vector<std::optional<RowRefinement>>{};
  if (!options.mapPath.empty())
    WriteMapFile(summary, clips, options.mapPath, checks,
                 options.alignByTime ? MapAlignedBy::Time : MapAlignedBy::Frames, warnings, refinements);
  if (html) {
    html->WritePage(summary,
                    {.firstName = options.firstScenes,
                     .secondName = options.secondScenes,
                     .clips = clips,
                     .pixelAspect = pixelAspect,
                     .warnings = warnings,
                     .refinements = refinements},
                    checks);
  }
  if (sheet) sheet->Finish(checks, SheetLabelsOf(summary, clips));
}

}  // namespace cutweave
