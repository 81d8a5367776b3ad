// One frame per scene from a node, requested at creation, signed.
#include "vapoursynth/scene_pictures.h"

#include <cstdint>
#include <string>

#include "vapoursynth/filter_arguments.h"
#include "vapoursynth/references.h"

namespace cutweave::vapoursynth {

std::vector<std::optional<PictureSignature>> SignScenes(VSNode* node, int frames, std::span<const Scene> scenes,
                                                        const char* clip, const VSAPI* vsapi) {
  std::vector<std::optional<PictureSignature>> signatures;
  signatures.reserve(scenes.size());
  for (const Scene& scene : scenes) {
    const std::int64_t middle = scene.start + SceneLength(scene) / 2;
    if (SceneLength(scene) <= 0 || middle < 0 || middle >= frames) {
      signatures.emplace_back();
      continue;
    }
    char error[512] = {};
    const FrameReference frame(vsapi->getFrame(static_cast<int>(middle), node, error, sizeof error),
                               FrameRelease{vsapi});
    if (!frame) {
      throw FilterError(FilterMessage("the " + std::string(clip) + " clip gave no frame " + std::to_string(middle) +
                                      " for pictures=1: " + error));
    }
    signatures.push_back(SignLuma(LumaPlane{vsapi->getReadPtr(frame.get(), 0), vsapi->getStride(frame.get(), 0),
                                            vsapi->getFrameWidth(frame.get(), 0),
                                            vsapi->getFrameHeight(frame.get(), 0)}));
  }
  return signatures;
}

}  // namespace cutweave::vapoursynth
