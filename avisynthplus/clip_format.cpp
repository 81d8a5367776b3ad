// The served formats, their names in messages, and the blank frame's black.
#include "avisynthplus/clip_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "avisynthplus/messages.h"

namespace cutweave::avisynthplus {
namespace {

std::string Subsampling(const VideoInfo& info) {
  if (info.Is420()) return "4:2:0";
  if (info.Is422()) return "4:2:2";
  if (info.Is444()) return "4:4:4";
  return "of other subsampling";
}

std::string FamilyName(const VideoInfo& info) {
  if (info.IsPlanarRGBA()) return "planar RGBA";
  if (info.IsPlanarRGB()) return "planar RGB";
  if (info.IsRGB()) return "packed RGB";
  if (info.IsYUY2()) return "YUY2";
  if (info.IsY()) return "greyscale Y";
  if (info.IsYUVA()) return "YUVA " + Subsampling(info);
  if (info.IsYUV()) return "YUV " + Subsampling(info);
  return "unknown";
}

// Row size bytes of each row, the rest up to the pitch left as it came.
template <typename Sample>
void FillPlane(const PVideoFrame& frame, int plane, Sample value) {
  BYTE* row = frame->GetWritePtr(plane);
  const std::ptrdiff_t pitch = frame->GetPitch(plane);
  const auto samples = static_cast<std::size_t>(frame->GetRowSize(plane)) / sizeof(Sample);
  for (int y = 0; y < frame->GetHeight(plane); ++y, row += pitch) {
    std::fill_n(reinterpret_cast<Sample*>(row), samples, value);
  }
}

template <typename Sample>
void FillBlack(const PVideoFrame& frame, const VideoInfo& info) {
  if (info.IsPlanarRGB()) {
    for (const int plane : {PLANAR_G, PLANAR_B, PLANAR_R}) FillPlane<Sample>(frame, plane, 0);
    return;
  }
  const auto middle = static_cast<Sample>(1u << (info.BitsPerComponent() - 1));
  FillPlane<Sample>(frame, PLANAR_Y, 0);
  FillPlane<Sample>(frame, PLANAR_U, middle);
  FillPlane<Sample>(frame, PLANAR_V, middle);
}

}  // namespace

bool IsServedFormat(const VideoInfo& info) {
  if (!info.IsPlanar() || info.IsYUVA() || info.IsPlanarRGBA()) return false;
  const int bits = info.BitsPerComponent();
  if (bits < 8 || bits > 16) return false;
  if (info.IsPlanarRGB()) return true;
  return info.IsYUV() && !info.IsY() && (info.Is420() || info.Is422() || info.Is444());
}

std::string FormatDescription(const VideoInfo& info) {
  return FamilyName(info) + " " + std::to_string(info.BitsPerComponent()) + "-bit " + std::to_string(info.width) +
         "x" + std::to_string(info.height);
}

void CheckFormats(const VideoInfo& first, const VideoInfo& second) {
  if (!IsServedFormat(first)) {
    throw CallError("the first clip must be planar YUV 4:2:0, 4:2:2 or 4:4:4 or planar RGB, of 8 to 16 bits and "
                    "without alpha, not " + FormatDescription(first) + "; convert it first.");
  }
  if (second.pixel_type != first.pixel_type || second.width != first.width || second.height != first.height) {
    throw CallError("the second clip must have the first clip's format and size (" + FormatDescription(first) +
                    "), not " + FormatDescription(second) + "; convert or resize it first.");
  }
}

PVideoFrame NewBlankFrame(const VideoInfo& info, IScriptEnvironment* env) {
  PVideoFrame frame = env->NewVideoFrame(info);
  if (info.ComponentSize() == 1) {
    FillBlack<std::uint8_t>(frame, info);
  } else {
    FillBlack<std::uint16_t>(frame, info);
  }
  return frame;
}

}  // namespace cutweave::avisynthplus
