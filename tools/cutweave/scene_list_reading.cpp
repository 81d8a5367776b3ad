// A scene list as the run reads it, once: its total, and its scenes where the run needs them.
#include "tools/cutweave/scene_list_reading.h"

#include <utility>

#include "align/scene_list_reader.h"

namespace cutweave {

SceneListInput ReadListOnce(const std::string& path, const std::string& readable, bool scenes) {
  if (!scenes) return {ReadSceneListTotal(readable, path), {}, readable};
  SceneList list = ReadSceneList(readable, path);
  const std::int64_t total = list.back().end;
  return {total, std::move(list), readable};
}

}  // namespace cutweave
