// Pictures in the alignment: signatures of frames, and the alignment whose cost also weighs how alike scenes look.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cutweave/alignment.h"
#include "cutweave/scene.h"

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

// A plane of 8-bit luma samples: `height` rows of `width` samples, each row
// `pitch` bytes after the one before.
struct LumaPlane {
  const std::uint8_t* samples = nullptr;
  std::ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
};

// The signature of a luma plane, or nothing for a picture too flat to tell
// apart from another (a black or a uniform frame) or smaller than 16 x 16.
std::optional<PictureSignature> SignLuma(const LumaPlane& plane);

// How far two pictures are apart: 50 x (1 - their correlation), rounded: 0
// for the same picture, about 50 for unrelated ones, 100 for a negative.
int PictureDistance(const PictureSignature& a, const PictureSignature& b);

// 1 - the correlation of two pictures, unrounded: for telling apart
// neighbouring frames of one shot, which PictureDistance rounds together.
double PictureDifference(const PictureSignature& a, const PictureSignature& b);

// The picture distance at which the picture term is 0: halfway between the
// same shot (0) and pictures the review marks call different (above 30).
// Closer pictures lower a row's cost, farther ones raise it.
inline constexpr std::int32_t PictureDistancePivot = 15;

// The weight of the picture term when the command leaves it out. Unrelated
// pictures (distance 30 or more) then add 75 or more, more than leaving both
// scenes without counterpart at the default skip cost, so that equal lengths
// no longer match them; the same shot takes off up to 75, so that a scene
// trimmed by up to 10 frames in one version (d * d = 100) still matches.
inline constexpr std::int32_t DefaultPictureWeight = 5;
// The largest weight taken: the terms of a whole path then stay far inside
// the 64-bit range, so that the cheapest alignment is truly found.
inline constexpr std::int32_t MaxPictureWeight = 1'000'000;

// One signature per scene of a list, in list order; nothing where the
// scene's picture could not be signed.
using ScenePictures = std::span<const std::optional<PictureSignature>>;

// The frame that stands for a scene in the alignment: its middle one, or
// nothing for a scene that is empty or lies outside a clip of `frames`.
std::optional<int> SceneMiddleFrame(const Scene& scene, int frames);

// One signature per scene, in list order, of the frame SceneMiddleFrame
// names, made by `signFrame(frame)` (which asks the host for the frame and
// signs its luma); nothing where the scene has no such frame.
template <class SignFrame>
std::vector<std::optional<PictureSignature>> SignSceneFrames(std::span<const Scene> scenes, int frames,
                                                             SignFrame&& signFrame) {
  std::vector<std::optional<PictureSignature>> signatures;
  signatures.reserve(scenes.size());
  for (const Scene& scene : scenes) {
    const std::optional<int> frame = SceneMiddleFrame(scene, frames);
    signatures.push_back(frame ? signFrame(*frame) : std::optional<PictureSignature>{});
  }
  return signatures;
}

// Align's alignment with a picture term in the cost of every row with two
// sides: a match adds `weight` x (the PictureDistance of its two scenes -
// PictureDistancePivot), a merge the same for the single scene and the
// nearer of the merged two; a pair with a side without signature adds
// nothing. Ties are decided as Align decides them, and with weight 0 or no
// signatures the alignment is Align's. Rows' costs include their picture
// term. Throws std::invalid_argument when a picture list is not as long as
// its scene list or the weight lies outside 0 to MaxPictureWeight, and std::length_error as Align
// does.
Alignment AlignWithPictures(std::span<const Scene> first, std::span<const Scene> second, AlignmentCosts costs,
                            ScenePictures firstPictures, ScenePictures secondPictures, std::int32_t weight);

}  // namespace cutweave
