// The scene-list reader: formatted extraction of 32-bit integers from a text stream.
#include "align/scene_list_reader.h"

#include <cstdint>
#include <fstream>

#include "align/quoting.h"

namespace cutweave {
namespace {

// Reads the list after whatever `scenes` already holds.
void AppendScenes(std::istream& in, const std::string& name, SceneList& scenes) {
  // The stream stays in its default state (classic locale, decimal, white
  // space skipped): scene lists in use rely on exactly its rules, such as
  // "010" reading as ten and "1,000" ending the list after the 1. Only a
  // missing total or first boundary is an error: without them the list
  // would be a made-up scene that the alignment would treat as real.
  std::int32_t total = 0;
  std::int32_t firstBoundary = 0;
  if (!(in >> total >> firstBoundary)) throw SceneListError(MissingSceneListHeaderMessage(name));

  std::int32_t previous = firstBoundary;
  std::int32_t boundary = 0;
  while (in >> boundary) {
    scenes.push_back(Scene{previous, boundary});
    previous = boundary;
  }
  scenes.push_back(Scene{previous, total});
}

SceneList ReadFile(const std::string& fileName, SceneList scenes) {
  std::ifstream file(fileName);
  if (!file.is_open()) throw SceneListError(CannotOpenSceneListMessage(fileName));
  AppendScenes(file, fileName, scenes);
  return scenes;
}

}  // namespace

std::string CannotOpenSceneListMessage(const std::string& fileName) {
  return "cannot open scene list " + Quoted(fileName) + ".";
}

std::string MissingSceneListHeaderMessage(const std::string& fileName) {
  return "scene list " + Quoted(fileName) + " does not begin with a frame count and a first scene start.";
}

// Element 0 is the placeholder the alignment expects in front of the scenes.
SceneList ReadSceneList(const std::string& fileName) { return ReadFile(fileName, SceneList{Scene{0, 0}}); }

std::vector<Scene> ReadScenes(const std::string& fileName) { return ReadFile(fileName, {}); }

std::vector<Scene> ReadScenes(std::istream& in, const std::string& name) {
  std::vector<Scene> scenes;
  AppendScenes(in, name, scenes);
  return scenes;
}

}  // namespace cutweave
