// A served frame's luma plane handed to the library's signature.
#include "tools/cutweave/picture_signature.h"

namespace cutweave {

std::optional<PictureSignature> SignPicture(const VideoFrame& frame) {
  return SignLuma(LumaPlane{frame.GetReadPtr(PLANAR_Y), frame.GetPitch(PLANAR_Y), frame.GetRowSize(PLANAR_Y),
                            frame.GetHeight(PLANAR_Y)});
}

}  // namespace cutweave
