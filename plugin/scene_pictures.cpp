// One frame per scene from a clip, signed.
#include "plugin/scene_pictures.h"

namespace cutweave {

std::vector<std::optional<PictureSignature>> SignScenes(const PClip& clip, std::span<const Scene> scenes,
                                                        IScriptEnvironment* env) {
  return SignSceneFrames(scenes, clip->GetVideoInfo().num_frames, [&](int middle) {
    const PVideoFrame frame = clip->GetFrame(middle, env);
    return SignLuma(LumaPlane{frame->GetReadPtr(PLANAR_Y), frame->GetPitch(PLANAR_Y), frame->GetRowSize(PLANAR_Y),
                              frame->GetHeight(PLANAR_Y)});
  });
}

}  // namespace cutweave
