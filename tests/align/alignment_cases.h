// Short ways of writing scene lists and aligned pairs in the alignment tests.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "align/scene.h"

namespace cutweave::testing {

// A scene list: the placeholder {0, 0}, then the given scenes.
inline SceneList Scenes(std::initializer_list<Scene> scenes) {
  SceneList list{Scene{0, 0}};
  list.insert(list.end(), scenes);
  return list;
}

inline AlignedPair Both(Scene first, Scene second) { return {true, true, first, second}; }
inline AlignedPair FirstOnly(Scene first) { return {true, false, first, Scene{}}; }
inline AlignedPair SecondOnly(Scene second) { return {false, true, Scene{}, second}; }

}  // namespace cutweave::testing
