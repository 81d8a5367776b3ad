// A scene list as the run reads it, once: its total, and its scenes where the run needs them.
#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "cutweave/scene.h"

namespace cutweave {

// A pipe gives its content only once, so a list that is no regular file
// reaches the plug-in as a copy.
struct SceneListInput {
  std::int64_t total = 0;     // the frame after its last scene
  std::vector<Scene> scenes;  // empty when the run needs the total alone
  std::string pluginPath;     // the file the plug-in reads
};

// The list `path` names, read from `readable`: the path itself, or the copy
// SceneListInputs made of a list that is no regular file. Without `scenes`
// only its total is read, with the same errors; the plug-in reads the rest.
// Throws SceneListError.
SceneListInput ReadListOnce(const std::string& path, const std::string& readable, bool scenes);

}  // namespace cutweave
