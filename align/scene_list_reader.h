// Reads a scene-list text file into a SceneList, the placeholder in front.
#pragma once

#include <cstdint>
#include <string>

#include "align/scene.h"
#include "cutweave/scene_list.h"

namespace cutweave {

// The placeholder {0, 0}, then the scenes ReadScenes gives, read the same way
// and with the same errors.
SceneList ReadSceneList(const std::string& fileName);

// The same from the file `fileName`, with `name` in the messages: for a
// list read from a copy of the file the user named.
SceneList ReadSceneList(const std::string& fileName, const std::string& name);

}  // namespace cutweave
