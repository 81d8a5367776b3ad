// Test videos encoded with libavcodec from pictures painted by the test.
#pragma once

#include <functional>
#include <string>

#include "tests/support/frame_stamp.h"

namespace cutweave::testing {

// A planar Y'CbCr picture to paint; the chroma planes may be subsampled.
struct TestPicture {
  PicturePlane y;
  PicturePlane u;
  PicturePlane v;
};

// Paints picture number `frame` (0-based, in display order).
using FramePainter = std::function<void(int frame, TestPicture& picture)>;

struct TestVideoOptions {
  int width = 320;
  int height = 240;
  int fpsNumerator = 25;
  int fpsDenominator = 1;
  int frameCount = 100;
  int keyframeInterval = 25;             // a keyframe at every multiple of this (see below)
  std::string codec = "libx264";         // an encoder name: libx264, mpeg4, mpeg2video, ffv1, ...
  std::string pixelFormat = "yuv420p";   // the file's pixel format, e.g. yuv422p, yuv444p, yuyv422
  int pixelAspectNumerator = 1;          // the pixels' shape on screen, width / height
  int pixelAspectDenominator = 1;
  bool openGop = false;                  // H.264: keyframes after the first are open (B-frames before them refer back)
  bool faststart = false;                // MP4: the index before the pictures, as files made for streaming have it
};

// Writes a video file of `options.frameCount` frames painted by `paint`. The
// container follows the file extension (.mp4, .mkv, .ts, .avi, .mpg, ...).
// Pictures are painted in the file's pixel format when it is planar 8-bit
// Y'CbCr, otherwise in 4:4:4 and converted. Keyframes are forced at every
// multiple of `options.keyframeInterval`; MPEG-2 and MPEG-4 files get two
// B-frames, H.264 the encoder's usual ones, and an encoder with B-frames may
// code a last frame that has no later reference as a keyframe too. Throws
// std::runtime_error naming the file and FFmpeg's reason when encoding fails.
void EncodeTestVideo(const std::string& path, const TestVideoOptions& options,
                     const FramePainter& paint);

// A painter for plain test videos: a soft gradient that drifts with the
// frame number, neutral chroma, and the frame's stamp.
FramePainter StampedPainter();

}  // namespace cutweave::testing
