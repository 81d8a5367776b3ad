// One frame per scene from a clip, signed.
#include "plugin/scene_pictures.h"

#include <cstdint>

namespace cutweave {

std::vector<std::optional<PictureSignature>> SignScenes(const PClip& clip, std::span<const Scene> scenes,
                                                        IScriptEnvironment* env) {
  const int frames = clip->GetVideoInfo().num_frames;
  std::vector<std::optional<PictureSignature>> signatures;
  signatures.reserve(scenes.size());
  for (const Scene& scene : scenes) {
    const std::int64_t middle = scene.start + SceneLength(scene) / 2;
    if (SceneLength(scene) <= 0 || middle < 0 || middle >= frames) {
      signatures.emplace_back();
      continue;
    }
    const PVideoFrame frame = clip->GetFrame(static_cast<int>(middle), env);
    signatures.push_back(SignLuma(LumaPlane{frame->GetReadPtr(PLANAR_Y), frame->GetPitch(PLANAR_Y),
                                            frame->GetRowSize(PLANAR_Y), frame->GetHeight(PLANAR_Y)}));
  }
  return signatures;
}

}  // namespace cutweave
