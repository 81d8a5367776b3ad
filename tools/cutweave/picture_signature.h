// The signature of a served frame's luma, for telling whether two pictures show the same shot.
#pragma once

#include <optional>

#include "cutweave/pictures.h"
#include "host/plugin_interface.h"

namespace cutweave {

// The signature of a planar frame's luma (see SignLuma), or nothing for a
// picture too flat to tell apart from another (a black or a uniform frame).
std::optional<PictureSignature> SignPicture(const VideoFrame& frame);

}  // namespace cutweave
