// The Cutweave plug-in: the comparison clip, its creation callback and the entry point.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "support/quoting.h"
#include "cutweave/alignment.h"
#include "cutweave/alignment_by_time.h"
#include "cutweave/frame_plan.h"
#include "cutweave/frame_timing.h"
#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "cutweave/script_function.h"
#include "cutweave/timestamp_file.h"
#include "host/plugin_interface.h"
#include "plugin/host_release.h"
#include "plugin/messages.h"
#include "plugin/scene_pictures.h"
#include "support/file_identity.h"

namespace cutweave {
namespace {

// The row alignment asked of NewVideoFrame for the blank frame.
constexpr int BlankFrameAlignment = 16;

// Eight frames per aligned pair, four sampled from each side, with one shared
// blank frame for an absent side. Everything else (format, size, rate, audio,
// parity) is the first clip's, through the base.
class SceneCompareClip final : public GenericVideoFilter {
 public:
  // The rest of the work happens here, in this order, after the alignment:
  // keep both clips, make the blank frame, take the path, fix the length,
  // write the report. The format is left to GetFrame so that a report is
  // written whatever the clips.
  SceneCompareClip(const Alignment& alignment, PClip first, PClip second, IScriptEnvironment* env)
      : GenericVideoFilter(first), firstClip_(std::move(first)), secondClip_(std::move(second)) {
    blankFrame_ = env->NewVideoFrame(vi, BlankFrameAlignment);
    FillPlane(blankFrame_, PLANAR_Y);
    FillPlane(blankFrame_, PLANAR_U);
    FillPlane(blankFrame_, PLANAR_V);

    path_ = Pairs(alignment.rows);

    vi.num_frames = ComparisonFrameCount(path_);
    WriteAlignmentReport(path_);
  }

  // Constant time: one index into the path, no pixel touched, no frame made.
  // The format is tested on every request and never remembered, so every
  // request of a clip that is not YV12 raises the error afresh.
  PVideoFrame CUTWEAVE_STDCALL GetFrame(int n, IScriptEnvironment* env) override {
    if (!vi.IsYV12()) env->ThrowError("%s", RequiresYV12Message);
    const ComparisonFrame pick = MapComparisonFrame(path_, n);
    switch (pick.source) {
      case FrameSource::FirstClip:
        return firstClip_->GetFrame(pick.frame, env);
      case FrameSource::SecondClip:
        return secondClip_->GetFrame(pick.frame, env);
      case FrameSource::Blank:
        break;
    }
    return blankFrame_;
  }

 private:
  static void FillPlane(const PVideoFrame& frame, int plane);

  // Released in reverse: the blank frame first, then the path and the
  // clips; the base then drops `child`.
  PClip firstClip_;                // first-side frames come from here
  PClip secondClip_;               // second-side frames come from here
  std::vector<AlignedPair> path_;  // the best path, indexed by the frame plan
  PVideoFrame blankFrame_;         // one frame for every blank position
};

// Luma 0, chroma 128, row-size bytes of each row only: whatever lies between
// the row size and the pitch stays as the host delivered it. A plane the
// format lacks has no rows, so packed formats get their luma plane alone.
void SceneCompareClip::FillPlane(const PVideoFrame& frame, int plane) {
  const BYTE value = plane == PLANAR_Y ? 0 : 128;
  BYTE* const first = frame->GetWritePtr(plane);
  const std::ptrdiff_t pitch = frame->GetPitch(plane);
  const int rowSize = frame->GetRowSize(plane);
  const int height = frame->GetHeight(plane);
  for (int y = 0; y < height; ++y) std::fill_n(first + y * pitch, rowSize, value);
}

// The storage of one clip, taken before any argument so that running out of
// memory there reads no file; freed again unless the clip has taken it over.
class ClipStorage {
 public:
  ClipStorage() : memory_(::operator new(sizeof(SceneCompareClip))) {}
  ~ClipStorage() {
    if (memory_ != nullptr) ::operator delete(memory_);
  }
  ClipStorage(const ClipStorage&) = delete;
  ClipStorage& operator=(const ClipStorage&) = delete;

  void* Get() const { return memory_; }
  // From here on the clip's own release frees the storage.
  void Release() { memory_ = nullptr; }

 private:
  void* memory_;
};

// Positions of the module's own arguments, after the common ones.
enum OwnArgument : int {
  PicturesArgument = CommonArgumentCount,
  PictureWeightArgument,
};

// A clip's frame times: its timestamp file when the script names one, else
// the constant rate of its VideoInfo.
FrameTiming TimingOf(const AVSValue& timestampFile, const VideoInfo& clipInfo) {
  if (timestampFile.IsString()) return ReadTimestampFile(timestampFile.AsString());
  return FrameTiming::ConstantRate(clipInfo.fps_numerator, clipInfo.fps_denominator);
}

// The name a clip's timing errors give: its timestamp file, or the clip.
std::string TimingSource(const AVSValue& timestampFile, const char* clip) {
  return timestampFile.IsString() ? Quoted(timestampFile.AsString()) : clip;
}

// A script error found while the clip is made. It is raised to the host only
// once everything the attempt held is released: an exception of a host built
// with MSVC unwinds a GCC-built module's 32-bit frames without running their
// destructors.
struct ScriptError {
  std::string message;
};

// The report replaces "cutweave.txt", so that must be none of the files the
// call reads, whatever links lead there; checked before any of them is read.
void CheckReportApart(const AVSValue& firstFile, const AVSValue& secondFile, const AVSValue& firstTimestamps,
                      const AVSValue& secondTimestamps) {
  std::vector<NamedFile> inputs{{"first_scenes", firstFile.AsString("")}, {"second_scenes", secondFile.AsString("")}};
  if (firstTimestamps.IsString()) inputs.push_back({"firsttimestamps", firstTimestamps.AsString()});
  if (secondTimestamps.IsString()) inputs.push_back({"secondtimestamps", secondTimestamps.AsString()});
  try {
    CheckFilesApart(inputs, {{"report", ReportFileName}});
  } catch (const FileClashError& error) {
    throw ScriptError{MessagePrefix + std::string(error.what())};
  }
}

// The costs go to the alignment as given, zero and negative values included.
// By time, the table aligns the lists in frames of the first clip, and the
// rows are stated in each clip's own frames. The second clip's timing is
// read first, as its list is.
Alignment AlignLists(const std::vector<Scene>& firstList, const PClip& first, const AVSValue& firstTimestamps,
                     const std::vector<Scene>& secondList, const PClip& second, const AVSValue& secondTimestamps,
                     bool byTime, AlignmentCosts costs) {
  if (!byTime) return Align(firstList, secondList, costs);
  try {
    const FrameTiming secondTiming = TimingOf(secondTimestamps, second->GetVideoInfo());
    const FrameTiming firstTiming = TimingOf(firstTimestamps, first->GetVideoInfo());
    return AlignByTime(firstList, firstTiming, TimingSource(firstTimestamps, "the first clip"), secondList,
                       secondTiming, TimingSource(secondTimestamps, "the second clip"), costs);
  } catch (const TimingError& error) {
    throw ScriptError{MessagePrefix + std::string(error.what())};
  }
}

// With pictures the scenes weigh by frame count and by how alike their
// middle frames look; each clip is decoded once, the second first, one frame
// per scene.
Alignment AlignPictures(const std::vector<Scene>& firstList, const PClip& first, const std::vector<Scene>& secondList,
                        const PClip& second, bool byTime, int weight, AlignmentCosts costs, IScriptEnvironment* env) {
  if (byTime) throw ScriptError{PicturesNotByTimeMessage};
  if (weight < 0 || weight > MaxPictureWeight)
    throw ScriptError{MessagePrefix + std::string("pictureweight ") + std::to_string(weight) + " lies outside 0 to " +
                      std::to_string(MaxPictureWeight) + "."};
  const auto secondPictures = SignScenes(second, secondList, env);
  const auto firstPictures = SignScenes(first, firstList, env);
  return AlignWithPictures(firstList, secondList, costs, firstPictures, secondPictures, weight);
}

// Arguments are taken from last to first, so the second scene list is read
// before the first: a script with two bad files hears about the second.
AVSValue MakeSceneCompareClip(const AVSValue& args, IScriptEnvironment* env) {
  ClipStorage storage;
  const AVSValue& secondTimestamps = args[SecondTimestampsArgument];
  const AVSValue& firstTimestamps = args[FirstTimestampsArgument];
  const bool byTime = args[ByTimeArgument].AsBool(false) || firstTimestamps.IsString() || secondTimestamps.IsString();
  const std::int32_t mergecost = args[MergeCostArgument].AsInt(DefaultMergeCost);
  const std::int32_t skipcost = args[SkipCostArgument].AsInt(DefaultSkipCost);
  PClip second = args[SecondClipArgument].AsClip();
  PClip first = args[FirstClipArgument].AsClip();
  // The clip reads the first clip's properties at once and the second's frames
  // later; without either there is nothing safe to do.
  if (!first || !second) throw ScriptError{RequiresTwoClipsMessage};
  CheckReportApart(args[FirstFileArgument], args[SecondFileArgument], firstTimestamps, secondTimestamps);
  std::vector<Scene> secondList;
  std::vector<Scene> firstList;
  try {
    secondList = ReadScenes(args[SecondFileArgument].AsString(""));
    firstList = ReadScenes(args[FirstFileArgument].AsString(""));
  } catch (const SceneListError& error) {
    throw ScriptError{MessagePrefix + std::string(error.what())};
  }

  const AlignmentCosts costs{skipcost, mergecost};
  const Alignment alignment = args[PicturesArgument].AsBool(false)
                                  ? AlignPictures(firstList, first, secondList, second, byTime,
                                                  args[PictureWeightArgument].AsInt(DefaultPictureWeight), costs, env)
                                  : AlignLists(firstList, first, firstTimestamps, secondList, second,
                                               secondTimestamps, byTime, costs);
  auto* clip = new (storage.Get()) SceneCompareClip(alignment, std::move(first), std::move(second), env);
  storage.Release();
  AVSValue result(clip);
  // Nothing can fail any more: only now may the host's extra release be paid
  // for. In AviSynth+ (3.7.5, measured) this leaks one reference to each clip
  // argument on purpose, which the host then releases; plugin/host_release.h
  // says which tests pin it and when it goes.
  if (HostReleasesClipArgumentsAgain(env)) LendReferencesForHostRelease(args);
  return result;
}

// The callback: the clip, or the script error with nothing left held. The
// message holds a file name the script chose, so it goes through "%s" and is
// never used as a format.
AVSValue CUTWEAVE_CDECL CreateSceneCompareClip(PassedArgument passed, void* /*userData*/, IScriptEnvironment* env) {
  const char* message = nullptr;
  try {
    const CalleeArgument argument(passed);
    return MakeSceneCompareClip(argument.Value(), env);
  } catch (const ScriptError& error) {
    message = env->SaveString(error.message.c_str());
  }
  env->ThrowError("%s", message);
  // Not reached: ThrowError raises the host's script error, though a call
  // through the interface does not tell the compiler so.
  return {};
}

// The common arguments, then alignment that weighs the pictures, and their
// weight, both optional.
constexpr auto CutweaveSignature = SignatureWith("[pictures]b[pictureweight]i");

}  // namespace
}  // namespace cutweave

extern "C" CUTWEAVE_PLUGIN_EXPORT const char* CUTWEAVE_STDCALL AvisynthPluginInit2(IScriptEnvironment* env) {
  env->AddFunction("Cutweave", cutweave::CutweaveSignature.data(), cutweave::CreateSceneCompareClip, nullptr);
  return "Cutweave plugin";
}
