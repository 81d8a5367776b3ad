// The signatures of a node's scenes, one frame per scene, for the alignment that weighs pictures.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <VapourSynth4.h>

#include "cutweave/pictures.h"
#include "cutweave/scene.h"

namespace cutweave::vapoursynth {

// One signature per scene, of its middle frame's luma (an 8-bit plane 0),
// requested from `node` in list order; nothing for a scene that is empty or
// lies past the clip's end, or whose picture is flat. Throws FilterError
// naming the frame VapourSynth could not give.
std::vector<std::optional<PictureSignature>> SignScenes(VSNode* node, int frames, std::span<const Scene> scenes,
                                                        const char* clip, const VSAPI* vsapi);

}  // namespace cutweave::vapoursynth
