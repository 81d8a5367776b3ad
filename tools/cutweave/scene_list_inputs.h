// The scene lists as the run reads them: a regular file as it is, anything else (a pipe, a FIFO, `<(...)`)
// read once into a private copy, so that the plug-in and the readback of the report see the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cutweave {

class SceneListInputs {
 public:
  SceneListInputs() = default;
  SceneListInputs(const SceneListInputs&) = delete;
  SceneListInputs& operator=(const SceneListInputs&) = delete;
  ~SceneListInputs();

  // A path that can be read any number of times with the bytes of the scene
  // list `argument`: the argument itself for a regular file, else a copy.
  // Throws CommandError naming the argument for a directory, for a regular
  // file over MaxInputBytes and for another input as soon as its copy passes
  // MaxInputBytes. A path that cannot be opened is given back as it is, for
  // the plug-in to say so.
  // `what` names the kind of input in messages ("timestamp file").
  std::string Readable(const std::string& argument, std::string_view what = "scene list");

  // `message` with each copy's quoted path replaced by its argument's.
  std::string NamedAsGiven(std::string message) const;

 private:
  // A copy lives in a private folder that is removed, with the file, as soon
  // as it is written; the open descriptor keeps it readable through
  // /proc/self/fd until the run ends, and nothing is left behind however
  // the run ends.
  struct Copy {
    std::string argument;
    std::string path;
    int descriptor;
  };
  std::vector<Copy> copies_;
};

}  // namespace cutweave
