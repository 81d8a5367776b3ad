// The scene-list reader: formatted extraction of 32-bit integers from a text stream.
#include "align/scene_list_reader.h"

#include <cstdint>
#include <fstream>

namespace cutweave {

std::string CannotOpenSceneListMessage(const std::string& fileName) {
  return "Cutweave: cannot open scene list \"" + fileName + "\".";
}

std::string MissingSceneListHeaderMessage(const std::string& fileName) {
  return "Cutweave: scene list \"" + fileName + "\" does not begin with a frame count and a first scene start.";
}

SceneList ReadSceneList(const std::string& fileName) {
  std::ifstream file(fileName);
  if (!file.is_open()) throw SceneListError(CannotOpenSceneListMessage(fileName));

  // The stream stays in its default state (classic locale, decimal, white
  // space skipped): scene lists in use rely on exactly its rules, such as
  // "010" reading as ten and "1,000" ending the list after the 1. Only a
  // missing total or first boundary is an error: without them the list
  // would be a made-up scene that the alignment would treat as real.
  std::int32_t total = 0;
  std::int32_t firstBoundary = 0;
  if (!(file >> total >> firstBoundary)) throw SceneListError(MissingSceneListHeaderMessage(fileName));

  // Element 0 is the placeholder the alignment expects in front of the scenes.
  SceneList scenes{Scene{0, 0}};
  std::int32_t previous = firstBoundary;
  std::int32_t boundary = 0;
  while (file >> boundary) {
    scenes.push_back(Scene{previous, boundary});
    previous = boundary;
  }
  scenes.push_back(Scene{previous, total});
  return scenes;
}

}  // namespace cutweave
