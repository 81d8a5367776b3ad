// Frames of the host runtime: the plane layout of each pixel type, and the pool that makes and recycles frames.
#pragma once

#include <string>

#include "host/plugin_interface.h"

namespace cutweave {

// Why frames of vi's format and size cannot be made with `align`, or an empty
// text when they can. Supported: YV12, I420, YUY2, RGB24, RGB32, each at least
// 1 x 1 pixel, less than 2 GiB a frame; `align` up to 16 means 16, larger values
// must be powers of two up to 4096.
std::string FrameFormatProblem(const VideoInfo& vi, int align);

// A frame of vi's format and size, all bytes 0, referred to by the result
// alone. Every row starts on a multiple of the alignment and the pitch is at
// least the row size; 4:2:0 chroma planes have half the luma's row size and
// height, rounded down; packed formats have no chroma planes (pitch, rows and
// row size 0). Frames come from one pool for the whole process: a frame that
// no reference holds any more is handed out again, as the frame server
// recycles its frames, and the pool frees its frames when the process ends.
// Safe to call from any thread. Throws std::invalid_argument with
// FrameFormatProblem's text.
PVideoFrame MakeVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN);

// A new frame with the planes, pitches and contents of `frame`, which must
// come from MakeVideoFrame.
PVideoFrame CopyVideoFrame(const VideoFrame& frame);

// Frames of the pool that some reference holds.
long FramesInUse();

// The name of a pixel type ("YV12", "I420", "YUY2", "RGB24", "RGB32"), or its
// value in hexadecimal for any other.
std::string PixelTypeName(int pixel_type);

}  // namespace cutweave
