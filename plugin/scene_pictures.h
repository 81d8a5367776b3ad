// The signatures of a clip's scenes, one decoded frame per scene, for the alignment that weighs pictures.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "cutweave/pictures.h"
#include "cutweave/scene.h"
#include "host/plugin_interface.h"

namespace cutweave {

// One signature per scene: of the scene's middle frame, requested from
// `clip` in list order; nothing for a scene that is empty, lies past the
// clip's end or shows a flat picture. The signature cells average the luma
// plane down to one size, so clips of different sizes compare.
std::vector<std::optional<PictureSignature>> SignScenes(const PClip& clip, std::span<const Scene> scenes,
                                                        IScriptEnvironment* env);

}  // namespace cutweave
