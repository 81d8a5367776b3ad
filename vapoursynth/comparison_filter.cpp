// The comparison clip served the VapourSynth way: source frames requested first, handed on once ready.
#include "vapoursynth/comparison_filter.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <VSHelper4.h>

#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"
#include "cutweave/pictures.h"
#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "support/file_identity.h"
#include "support/output_file.h"
#include "vapoursynth/alignment_by_time.h"
#include "vapoursynth/filter_arguments.h"
#include "vapoursynth/frame_properties.h"
#include "vapoursynth/references.h"
#include "vapoursynth/scene_pictures.h"
#include "vapoursynth/stated_rate_check.h"

namespace cutweave::vapoursynth {
namespace {

// The filter's instance data: fixed once created, so that any number of
// frame requests may read it at once.
struct ComparisonClip {
  NodeReference first;
  NodeReference second;
  VSVideoInfo info{};                // the first clip's, with the comparison clip's length
  std::int32_t firstFrames = 0;      // the source clips' lengths, for the nearest-frame rule
  std::int32_t secondFrames = 0;
  std::vector<AlignmentRow> rows;    // the best path's rows, with kinds and costs
  std::vector<AlignedPair> pairs;    // the same rows' pairs, as the frame plan reads them
  FrameReference blankFrame;         // one frame for every blank position
};

std::string FormatDescription(const VSVideoInfo& info, const VSAPI* vsapi) {
  char name[32] = "variable format";
  if (info.format.colorFamily != cfUndefined) vsapi->getVideoFormatName(&info.format, name);
  const std::string size = info.width == 0 ? "variable size" : std::to_string(info.width) + "x" + std::to_string(info.height);
  return std::string(name) + " " + size;
}

// The AviSynth plug-in serves YV12 only; here the format is known when the
// script is built, so it is refused at once. VapourSynth insists that every
// frame has the clip's format, so the second clip must match the first.
void CheckFormats(const VSVideoInfo& first, const VSVideoInfo& second, VSCore* core, const VSAPI* vsapi) {
  if (!vsh::isConstantVideoFormat(&first) || !vsh::isSameVideoPresetFormat(pfYUV420P8, &first.format, core, vsapi)) {
    throw FilterError(FilterMessage("the first clip must be YUV 4:2:0 8-bit (YUV420P8) of one size, not " +
                                    FormatDescription(first, vsapi) + "."));
  }
  if (!vsh::isSameVideoInfo(&first, &second)) {
    throw FilterError(FilterMessage("the second clip must have the first clip's format and size (" +
                                    FormatDescription(first, vsapi) + "), not " + FormatDescription(second, vsapi) +
                                    "; resize or convert it first."));
  }
}

std::vector<Scene> ReadSceneFile(const std::string& fileName) {
  try {
    return ReadScenes(fileName);
  } catch (const SceneListError& error) {
    throw FilterError(FilterMessage(error.what()));
  }
}

// Luma 0 and chroma 128 over each row's visible bytes, as the AviSynth
// plug-in's blank frame.
FrameReference MakeBlankFrame(const VSVideoInfo& info, VSCore* core, const VSAPI* vsapi) {
  VSFrame* frame = vsapi->newVideoFrame(&info.format, info.width, info.height, nullptr, core);
  for (int plane = 0; plane < info.format.numPlanes; ++plane) {
    const std::uint8_t value = plane == 0 ? 0 : 128;
    std::uint8_t* row = vsapi->getWritePtr(frame, plane);
    const std::ptrdiff_t stride = vsapi->getStride(frame, plane);
    const int width = vsapi->getFrameWidth(frame, plane);
    const int height = vsapi->getFrameHeight(frame, plane);
    for (int y = 0; y < height; ++y, row += stride) std::fill_n(row, width, value);
  }
  return FrameReference(frame, FrameRelease{vsapi});
}

// Whole or not at all, through the same writer as the AviSynth plug-in's
// report; a report that cannot be written does not let an earlier one pass
// for this call's, and is an error, since the script named the file.
void WriteReport(std::span<const AlignedPair> pairs, const std::string& fileName) {
  if (fileName.empty()) throw FilterError(FilterMessage("report must name a file."));
  const std::string text = AlignmentReportText(pairs);
  try {
    WriteWholeFile(fileName, text);
  } catch (const OutputFileError& error) {
    DiscardOldContent(fileName);
    throw FilterError(FilterMessage(error.what()));
  }
}

// By frames, or by time in units of the first clip's frames; either way
// the rows' pairs are in each clip's own frames. A clip timed by its rate
// alone has that rate checked against a few of its frames first.
std::vector<AlignmentRow> AlignedRows(const FilterArguments& arguments, const VSVideoInfo& first,
                                      const VSVideoInfo& second, const VSAPI* vsapi) {
  const std::vector<Scene> firstScenes = ReadSceneFile(arguments.firstScenes);
  const std::vector<Scene> secondScenes = ReadSceneFile(arguments.secondScenes);
  const AlignmentCosts costs{arguments.skipcost, arguments.mergecost};
  if (arguments.pictures) {
    const auto firstPictures = SignScenes(arguments.first.get(), first.numFrames, firstScenes, "first", vsapi);
    const auto secondPictures = SignScenes(arguments.second.get(), second.numFrames, secondScenes, "second", vsapi);
    return AlignWithPictures(firstScenes, secondScenes, costs, firstPictures, secondPictures, arguments.pictureWeight)
        .rows;
  }
  if (!arguments.byTime) return Align(firstScenes, secondScenes, costs).rows;
  const TimedClip firstTiming = TimingOf(first, arguments.firstTimestamps, "first");
  const TimedClip secondTiming = TimingOf(second, arguments.secondTimestamps, "second");
  if (!arguments.firstTimestamps) CheckFrameDurationsMatchRate(arguments.first.get(), first, "first", vsapi);
  if (!arguments.secondTimestamps) CheckFrameDurationsMatchRate(arguments.second.get(), second, "second", vsapi);
  return AlignByTime(firstScenes, firstTiming, secondScenes, secondTiming, costs);
}

// The report replaces its file, so it must be none of the files the call
// reads, whatever links lead there; checked before the alignment's work.
void CheckReportApart(const FilterArguments& arguments) {
  std::vector<NamedFile> inputs{{"first_scenes", arguments.firstScenes}, {"second_scenes", arguments.secondScenes}};
  if (arguments.firstTimestamps) inputs.push_back({"first_timestamps", *arguments.firstTimestamps});
  if (arguments.secondTimestamps) inputs.push_back({"second_timestamps", *arguments.secondTimestamps});
  try {
    CheckFilesApart(inputs, {{"report", arguments.report}});
  } catch (const FileClashError& error) {
    throw FilterError(FilterMessage(error.what()));
  }
}

std::unique_ptr<ComparisonClip> MakeComparisonClip(const VSMap* in, VSCore* core, const VSAPI* vsapi) {
  FilterArguments arguments = ReadFilterArguments(in, vsapi);
  CheckReportApart(arguments);
  const VSVideoInfo& first = *vsapi->getVideoInfo(arguments.first.get());
  const VSVideoInfo& second = *vsapi->getVideoInfo(arguments.second.get());
  CheckFormats(first, second, core, vsapi);

  auto clip = std::make_unique<ComparisonClip>();
  clip->info = first;
  clip->firstFrames = first.numFrames;
  clip->secondFrames = second.numFrames;
  // The alignment's table, the costly part, is gone once the rows are out,
  // before the clip serves its first frame.
  clip->rows = AlignedRows(arguments, first, second, vsapi);
  clip->pairs = Pairs(clip->rows);
  clip->info.numFrames = ComparisonFrameCount(clip->pairs);
  clip->blankFrame = MakeBlankFrame(clip->info, core, vsapi);
  WriteReport(clip->pairs, arguments.report);
  clip->first = std::move(arguments.first);
  clip->second = std::move(arguments.second);
  return clip;
}

// The output frame's plan, with the source frame number brought into the
// source clip: VapourSynth has no frame before 0 or past the end, and gives
// the last frame for one past the end itself.
ShownFrame PlanFrame(const ComparisonClip& clip, int n) {
  const ComparisonFrame pick = MapComparisonFrame(clip.pairs, n);
  ShownFrame shown;
  shown.row = n / FramesPerPair;
  shown.alignmentRow = &clip.rows[static_cast<std::size_t>(shown.row)];
  shown.source = pick.source;
  if (pick.source == FrameSource::FirstClip) shown.sourceFrame = std::clamp(pick.frame, 0, clip.firstFrames - 1);
  if (pick.source == FrameSource::SecondClip) shown.sourceFrame = std::clamp(pick.frame, 0, clip.secondFrames - 1);
  return shown;
}

VSNode* SourceNode(const ComparisonClip& clip, FrameSource source) {
  return source == FrameSource::FirstClip ? clip.first.get() : clip.second.get();
}

// The shown frame's pixels stay shared with the source (or blank) frame;
// only the copy's properties are its own.
const VSFrame* LabelledCopy(const VSFrame* frame, const ShownFrame& shown, VSCore* core, const VSAPI* vsapi) {
  VSFrame* copy = vsapi->copyFrame(frame, core);
  SetShownFrameProperties(vsapi->getFramePropertiesRW(copy), shown, vsapi);
  return copy;
}

// The first activation asks for the source frame and returns nothing; the
// core calls again once it is ready. Blank positions are answered at once.
const VSFrame* VS_CC GetComparisonFrame(int n, int activationReason, void* instanceData, void** /*frameData*/,
                                        VSFrameContext* frameCtx, VSCore* core, const VSAPI* vsapi) {
  const auto& clip = *static_cast<const ComparisonClip*>(instanceData);
  const ShownFrame shown = PlanFrame(clip, n);
  if (shown.source == FrameSource::Blank) {
    return activationReason == arInitial ? LabelledCopy(clip.blankFrame.get(), shown, core, vsapi) : nullptr;
  }
  VSNode* node = SourceNode(clip, shown.source);
  if (activationReason == arInitial) {
    vsapi->requestFrameFilter(*shown.sourceFrame, node, frameCtx);
    return nullptr;
  }
  if (activationReason != arAllFramesReady) return nullptr;
  const FrameReference source(vsapi->getFrameFilter(*shown.sourceFrame, node, frameCtx), FrameRelease{vsapi});
  return LabelledCopy(source.get(), shown, core, vsapi);
}

void VS_CC FreeComparisonClip(void* instanceData, VSCore* /*core*/, const VSAPI* /*vsapi*/) {
  delete static_cast<ComparisonClip*>(instanceData);
}

}  // namespace

void VS_CC CreateComparisonFilter(const VSMap* in, VSMap* out, void* /*userData*/, VSCore* core, const VSAPI* vsapi) {
  // Nothing may leave a C callback as an exception.
  try {
    std::unique_ptr<ComparisonClip> clip = MakeComparisonClip(in, core, vsapi);
    const VSFilterDependency dependencies[] = {{clip->first.get(), rpGeneral}, {clip->second.get(), rpGeneral}};
    // Once the node exists it owns the instance data and frees it through
    // FreeComparisonClip; if it cannot be made, the data is still ours.
    VSNode* node = vsapi->createVideoFilter2(FilterName, &clip->info, GetComparisonFrame, FreeComparisonClip,
                                             fmParallel, dependencies, 2, clip.get(), core);
    if (node == nullptr) throw FilterError(FilterMessage("VapourSynth refused the comparison clip's video information."));
    clip.release();
    vsapi->mapConsumeNode(out, "clip", node, maAppend);
  } catch (const FilterError& error) {
    vsapi->mapSetError(out, error.what());
  } catch (const std::bad_alloc&) {
    vsapi->mapSetError(out, FilterMessage("out of memory while aligning the scene lists.").c_str());
  } catch (const std::exception& error) {
    vsapi->mapSetError(out, FilterMessage(error.what()).c_str());
  }
}

}  // namespace cutweave::vapoursynth
