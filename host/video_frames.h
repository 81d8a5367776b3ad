// Frames of the host runtime: the plane layout of each pixel type and the frames' memory.
#pragma once

#include <string>

#include "host/plugin_interface.h"

namespace cutweave {

// Why frames of vi's format and size cannot be made with `align`, or an empty
// text when they can. Supported: YV12, I420, YUY2, RGB24, RGB32, each at least
// 1 x 1 pixel, less than 2 GiB a frame; `align` up to 16 means 16, larger values
// must be powers of two up to 4096.
std::string FrameFormatProblem(const VideoInfo& vi, int align);

// A new frame of vi's format and size, all bytes 0, referred to by the result
// alone. Every row starts on a multiple of the alignment and the pitch is at
// least the row size; 4:2:0 chroma planes have half the luma's row size and
// height, rounded down; packed formats have no chroma planes. Throws
// std::invalid_argument with FrameFormatProblem's text.
PVideoFrame MakeVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN);

// The name of a pixel type ("YV12", "I420", "YUY2", "RGB24", "RGB32"), or its
// value in hexadecimal for any other.
std::string PixelTypeName(int pixel_type);

}  // namespace cutweave
