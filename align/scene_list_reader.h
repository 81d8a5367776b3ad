// Reads a scene-list text file into a SceneList.
#pragma once

#include <stdexcept>
#include <string>

#include "align/scene.h"

namespace cutweave {

// A scene-list file that cannot be opened or does not begin with a frame
// count and a first scene start. The message names the file.
class SceneListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message of a SceneListError for a file that cannot be opened.
std::string CannotOpenSceneListMessage(const std::string& fileName);

// The message of a SceneListError for a file whose first two items are not
// both integers.
std::string MissingSceneListHeaderMessage(const std::string& fileName);

// The placeholder {0, 0}, then one scene per boundary read: each from its
// boundary to the next, the last to the total (the file's first number).
// Reading ends quietly at the end of the file or at the first item that is
// not a well-formed 32-bit integer; no scene is checked or sorted. Throws
// SceneListError when the file cannot be opened or its first two items are
// not both integers.
SceneList ReadSceneList(const std::string& fileName);

}  // namespace cutweave
