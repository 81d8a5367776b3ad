// A small signature of a frame's luma, for telling whether two served pictures show the same shot.
#pragma once

#include <array>
#include <optional>

#include "host/plugin_interface.h"

namespace cutweave {

// The picture's luma averaged down to 16 x 16 cells, less its mean and
// divided by its spread. Averaging down makes it blind to the frame size
// and to the grain and blocks of encoding; taking away mean and spread makes
// it blind to brightness and contrast, so the two versions' different
// transfers and levels do not count.
struct PictureSignature {
  static constexpr int Size = 16;
  std::array<float, Size * Size> cells{};
};

// The signature of a planar frame's luma, or nothing for a picture too flat
// to tell apart from another (a black or a uniform frame).
std::optional<PictureSignature> SignPicture(const VideoFrame& frame);

// How far two pictures are apart: 50 × (1 − their correlation), rounded: 0
// for the same picture, about 50 for unrelated ones, 100 for a negative.
int PictureDistance(const PictureSignature& a, const PictureSignature& b);

}  // namespace cutweave
