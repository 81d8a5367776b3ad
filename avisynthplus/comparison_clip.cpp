// The comparison clip: eight frames a row, each a source or the blank frame, labelled with its row.
#include "avisynthplus/comparison_clip.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "avisynthplus/aligned_rows.h"
#include "avisynthplus/call_arguments.h"
#include "avisynthplus/clip_format.h"
#include "avisynthplus/frame_properties.h"
#include "avisynthplus/messages.h"
#include "avisynthplus/report_file.h"
#include "cutweave/frame_plan.h"

namespace cutweave::avisynthplus {
namespace {

// Everything but the source frames is fixed once made, so that any number of
// threads may serve frames at once (MT_NICE_FILTER). Format, size, rate,
// audio and parity are the first clip's, through the base.
class ComparisonClip final : public GenericVideoFilter {
 public:
  ComparisonClip(CallArguments arguments, std::vector<AlignmentRow> rows, int interfaceVersion,
                 IScriptEnvironment* env)
      : GenericVideoFilter(arguments.first),
        first_(std::move(arguments.first)),
        second_(std::move(arguments.second)),
        firstFrames_(first_->GetVideoInfo().num_frames),
        secondFrames_(second_->GetVideoInfo().num_frames),
        rows_(std::move(rows)),
        pairs_(Pairs(rows_)),
        interfaceVersion_(interfaceVersion) {
    vi.num_frames = ComparisonFrameCount(pairs_);
    blankFrame_ = NewBlankFrame(vi, env);
  }

  std::span<const AlignedPair> PairsShown() const { return pairs_; }

  // The source frame (or the blank one) with the row's properties on a frame
  // of its own that shares its pixels.
  PVideoFrame __stdcall GetFrame(int n, IScriptEnvironment* env) override {
    const ShownFrame shown = Plan(n);
    PVideoFrame frame = blankFrame_;
    if (shown.source == FrameSource::FirstClip) frame = first_->GetFrame(*shown.sourceFrame, env);
    if (shown.source == FrameSource::SecondClip) frame = second_->GetFrame(*shown.sourceFrame, env);
    env->MakePropertyWritable(&frame);
    SetShownFrameProperties(frame, shown, interfaceVersion_, env);
    return frame;
  }

  int __stdcall SetCacheHints(int cachehints, int /*frame_range*/) override {
    return cachehints == CACHE_GET_MTMODE ? MT_NICE_FILTER : 0;
  }

 private:
  // The host's cache hands a source only its own frames: a plan number
  // outside the source (-1 for an empty scene at frame 0, or past its end)
  // asks for its nearest frame, which the properties then name.
  static std::int32_t InSource(std::int32_t frame, int frames) {
    return frames > 0 ? std::clamp(frame, 0, frames - 1) : frame;
  }

  // A frame number outside the clip, which only a caller past the host's
  // cache can ask for, gets the nearest frame, as the cache would give.
  ShownFrame Plan(int request) const {
    const int n = std::clamp(request, 0, vi.num_frames - 1);
    const ComparisonFrame pick = MapComparisonFrame(pairs_, n);
    ShownFrame shown;
    shown.row = n / FramesPerPair;
    shown.alignmentRow = &rows_[static_cast<std::size_t>(shown.row)];
    shown.source = pick.source;
    if (pick.source == FrameSource::FirstClip) shown.sourceFrame = InSource(pick.frame, firstFrames_);
    if (pick.source == FrameSource::SecondClip) shown.sourceFrame = InSource(pick.frame, secondFrames_);
    return shown;
  }

  PClip first_;
  PClip second_;
  int firstFrames_;
  int secondFrames_;
  std::vector<AlignmentRow> rows_;  // the best path's rows, with kinds and costs
  std::vector<AlignedPair> pairs_;  // the same rows' pairs, as the frame plan reads them
  int interfaceVersion_;
  PVideoFrame blankFrame_;          // one frame's pixels for every blank position
};

// The report comes last, so that a call that fails writes none; the clip
// is held meanwhile, so that a report that cannot be written releases it.
AVSValue MakeComparisonClip(const AVSValue& args, int interfaceVersion, IScriptEnvironment* env) {
  CallArguments arguments = ReadCallArguments(args, interfaceVersion);
  CheckReportApart(arguments);
  const VideoInfo& first = arguments.first->GetVideoInfo();
  const VideoInfo& second = arguments.second->GetVideoInfo();
  CheckFormats(first, second);
  std::vector<AlignmentRow> rows = AlignedRows(arguments, first, second, env);
  const std::optional<std::string> report = arguments.report;
  auto* clip = new ComparisonClip(std::move(arguments), std::move(rows), interfaceVersion, env);
  const PClip held(clip);
  WriteReport(clip->PairsShown(), report);
  return held;
}

}  // namespace

AVSValue __cdecl CreateComparisonClip(AVSValue args, void* userData, IScriptEnvironment* env) {
  const auto interfaceVersion = static_cast<int>(reinterpret_cast<std::intptr_t>(userData));
  // A script error leaves through ThrowError alone; everything the module
  // throws becomes one, and the clip made so far is released with it.
  try {
    return MakeComparisonClip(args, interfaceVersion, env);
  } catch (const CallError& error) {
    env->ThrowError("%s", error.what());
  } catch (const std::bad_alloc&) {
    env->ThrowError("%s", Message("out of memory while aligning the scene lists.").c_str());
  } catch (const std::exception& error) {
    env->ThrowError("%s", Message(error.what()).c_str());
  }
  return AVSValue();  // not reached: ThrowError throws
}

}  // namespace cutweave::avisynthplus
