// One frame per scene from a node, requested at creation, signed.
#include "vapoursynth/scene_pictures.h"

#include <string>

#include "vapoursynth/filter_arguments.h"
#include "vapoursynth/references.h"

namespace cutweave::vapoursynth {

std::vector<std::optional<PictureSignature>> SignScenes(VSNode* node, int frames, std::span<const Scene> scenes,
                                                        const char* clip, const VSAPI* vsapi) {
  return SignSceneFrames(scenes, frames, [&](int middle) {
    char error[512] = {};
    const FrameReference frame(vsapi->getFrame(middle, node, error, sizeof error), FrameRelease{vsapi});
    if (!frame) {
      throw FilterError(FilterMessage("the " + std::string(clip) + " clip gave no frame " + std::to_string(middle) +
                                      " for pictures=1: " + error));
    }
    return SignLuma(LumaPlane{vsapi->getReadPtr(frame.get(), 0), vsapi->getStride(frame.get(), 0),
                              vsapi->getFrameWidth(frame.get(), 0), vsapi->getFrameHeight(frame.get(), 0)});
  });
}

}  // namespace cutweave::vapoursynth
