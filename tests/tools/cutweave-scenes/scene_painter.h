// Generated programmes of visibly different scenes, for detection tests with known cuts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/test_video.h"

namespace cutweave::scenes {

inline void FillPlane(const cutweave::testing::PicturePlane& plane, int value) {
  for (int y = 0; y < plane.height; ++y) {
    std::fill_n(plane.data + y * plane.pitch, plane.width, static_cast<std::uint8_t>(value));
  }
}

// Scene `scene` as a picture: soft stripes whose direction, width,
// brightness and colour belong to the scene, drifting a pixel a frame. The
// drift is gentle, as in footage, so that only a change of scene scores high.
// Any two scenes up to two apart differ by at least 44 in brightness, so a
// programme with a scene removed still has hard cuts everywhere.
inline void PaintScene(int scene, int frameInScene, cutweave::testing::TestPicture& picture) {
  const int period = 64 + 16 * (scene % 4);
  const bool vertical = scene % 2 == 0;
  const int base = 50 + (scene * 97) % 150;
  for (int y = 0; y < picture.y.height; ++y) {
    std::uint8_t* row = picture.y.data + y * picture.y.pitch;
    for (int x = 0; x < picture.y.width; ++x) {
      const int along = ((vertical ? x : y) + frameInScene) % period;
      const int triangle = along < period / 2 ? along : period - along;  // 0 to period / 2
      row[x] = static_cast<std::uint8_t>(base - 30 + triangle * 120 / period);
    }
  }
  FillPlane(picture.u, 128 + (scene * 37) % 80 - 40);
  FillPlane(picture.v, 128 - (scene * 53) % 80 + 40);
}

// A programme of scenes `scenes` (picture numbers for PaintScene) with the
// given lengths, one after the other with hard cuts between them.
inline cutweave::testing::FramePainter ProgrammePainter(std::vector<int> scenes, std::vector<int> lengths) {
  return [scenes, lengths](int frame, cutweave::testing::TestPicture& picture) {
    std::size_t index = 0;
    while (index + 1 < lengths.size() && frame >= lengths[index]) frame -= lengths[index++];
    PaintScene(scenes[index], frame, picture);
  };
}

}  // namespace cutweave::scenes
