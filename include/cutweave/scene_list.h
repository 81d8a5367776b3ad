// Reading a scene-list file: the frame count, then the first frame of every scene.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cutweave/scene.h"

namespace cutweave {

// A scene list that cannot be opened or does not begin with a frame count and
// a first scene start. The message names the file and is written to follow a
// program's own prefix ("tool: cannot open scene list ...").
class SceneListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message of a SceneListError for a file that cannot be opened.
std::string CannotOpenSceneListMessage(const std::string& fileName);

// The message of a SceneListError for a list whose first two items are not
// both integers.
std::string MissingSceneListHeaderMessage(const std::string& fileName);

// The scenes of a scene list in file order: one per boundary, each from its
// boundary to the next, the last to the total (the list's first number).
// Reading ends quietly at the end or at the first item that is not a
// well-formed 32-bit integer; no scene is checked or sorted, so a list may
// hold empty or backward scenes. Throws SceneListError when the file cannot be
// opened or its first two items are not both integers.
std::vector<Scene> ReadScenes(const std::string& fileName);

// The same from the file `fileName`, with `name` in the messages: for a
// list read from a copy of the file the user named.
std::vector<Scene> ReadScenes(const std::string& fileName, const std::string& name);

// The total of the list in `fileName` (its first number, the end of the last
// scene ReadScenes gives), with the errors ReadScenes would raise, `name` in
// their messages; the scenes themselves are not read.
std::int32_t ReadSceneListTotal(const std::string& fileName, const std::string& name);

// The same from a stream already open; `name` only goes into the message.
std::vector<Scene> ReadScenes(std::istream& in, const std::string& name);

}  // namespace cutweave
