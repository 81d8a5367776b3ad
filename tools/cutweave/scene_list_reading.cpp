// A scene list as the run reads it, once: its total, and its scenes where the run needs them.
#include "tools/cutweave/scene_list_reading.h"

#include <utility>

#include "cutweave/scene_list.h"
#include "tools/cutweave/scene_list_hints.h"

namespace cutweave {

SceneListInput ReadListOnce(const std::string& path, const std::string& readable, bool scenes) {
  try {
    if (!scenes) return {ReadSceneListTotal(readable, path), {}, readable};
    std::vector<Scene> list = ReadScenes(readable, path);
    const std::int64_t total = list.back().end;
    return {total, std::move(list), readable};
  } catch (const SceneListError& error) {
    // A file that is no list at all says so, and what to do instead.
    const std::string hint = error.what() == MissingSceneListHeaderMessage(path) ? NotASceneListHint(readable) : "";
    if (hint.empty()) throw;
    throw SceneListError(std::string(error.what()) + " " + hint);
  }
}

}  // namespace cutweave
