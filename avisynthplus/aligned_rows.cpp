// Scene lists read, timed when asked, and aligned.
#include "avisynthplus/aligned_rows.h"

#include <optional>
#include <string>

#include "support/quoting.h"
#include "avisynthplus/messages.h"
#include "cutweave/alignment_by_time.h"
#include "cutweave/frame_timing.h"
#include "cutweave/pictures.h"
#include "cutweave/scene_list.h"
#include "cutweave/timestamp_file.h"

namespace cutweave::avisynthplus {
namespace {

std::vector<Scene> ReadSceneFile(const std::string& fileName) {
  try {
    return ReadScenes(fileName);
  } catch (const SceneListError& error) {
    throw CallError(error.what());
  }
}

// A clip's frame times, and how its timing errors name it.
struct TimedClip {
  FrameTiming timing;
  std::string source;
};

TimedClip TimingOf(const std::optional<std::string>& timestampFile, const VideoInfo& info, const char* clip) {
  if (timestampFile) return {ReadTimestampFile(*timestampFile), Quoted(*timestampFile)};
  return {FrameTiming::ConstantRate(info.fps_numerator, info.fps_denominator), clip};
}

// One signature per scene, of its middle frame; nothing for a scene that is
// empty or past the clip's end, or shows a flat picture.
std::vector<std::optional<PictureSignature>> SignScenes(const PClip& clip, const std::vector<Scene>& scenes,
                                                        IScriptEnvironment* env) {
  return SignSceneFrames(scenes, clip->GetVideoInfo().num_frames, [&](int middle) {
    const PVideoFrame frame = clip->GetFrame(middle, env);
    return SignLuma(LumaPlane{frame->GetReadPtr(PLANAR_Y), frame->GetPitch(PLANAR_Y), frame->GetRowSize(PLANAR_Y),
                              frame->GetHeight(PLANAR_Y)});
  });
}

}  // namespace

std::vector<AlignmentRow> AlignedRows(const CallArguments& arguments, const VideoInfo& first,
                                      const VideoInfo& second, IScriptEnvironment* env) {
  const std::vector<Scene> secondScenes = ReadSceneFile(arguments.secondScenes);
  const std::vector<Scene> firstScenes = ReadSceneFile(arguments.firstScenes);
  const AlignmentCosts costs{arguments.skipcost, arguments.mergecost};
  if (arguments.pictures) {
    const auto secondPictures = SignScenes(arguments.second, secondScenes, env);
    const auto firstPictures = SignScenes(arguments.first, firstScenes, env);
    return AlignWithPictures(firstScenes, secondScenes, costs, firstPictures, secondPictures, arguments.pictureWeight)
        .rows;
  }
  if (!arguments.byTime) return Align(firstScenes, secondScenes, costs).rows;
  try {
    const TimedClip secondTiming = TimingOf(arguments.secondTimestamps, second, "the second clip");
    const TimedClip firstTiming = TimingOf(arguments.firstTimestamps, first, "the first clip");
    return AlignByTime(firstScenes, firstTiming.timing, firstTiming.source, secondScenes, secondTiming.timing,
                       secondTiming.source, costs)
        .rows;
  } catch (const TimingError& error) {
    throw CallError(error.what());
  }
}

}  // namespace cutweave::avisynthplus
