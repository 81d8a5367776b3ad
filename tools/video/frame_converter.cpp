// Copies or scales decoded pictures into frames of the host runtime.
#include "tools/video/frame_converter.h"

#include <cstring>
#include <utility>

#include "host/video_frames.h"
#include "tools/video/video_file_clip.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace cutweave::video {
namespace {

// libswscale's vector code may store whole vectors at the end of a row; rows
// this far apart leave it room.
constexpr int RowAlign = 64;

// True when `size` is the target size or one more: an odd last row or column
// is dropped rather than scaled away.
bool CoversExactly(int size, int targetSize) { return size == targetSize || size == targetSize + 1; }

void CopyPlane(const std::uint8_t* source, int sourcePitch, BYTE* destination, int destinationPitch, int rowSize,
               int rows) {
  for (int y = 0; y < rows; ++y) {
    std::memcpy(destination + static_cast<std::ptrdiff_t>(y) * destinationPitch,
                source + static_cast<std::ptrdiff_t>(y) * sourcePitch, static_cast<std::size_t>(rowSize));
  }
}

}  // namespace

FrameConverter::FrameConverter(const VideoInfo& size, std::string file) : target_(size), path_(std::move(file)) {
  target_.pixel_type = VideoInfo::CS_YV12;
}

PVideoFrame FrameConverter::Convert(const AVFrame& picture) {
  PVideoFrame frame = MakeVideoFrame(target_, RowAlign);
  BYTE* planes[3] = {frame->GetWritePtr(PLANAR_Y), frame->GetWritePtr(PLANAR_U), frame->GetWritePtr(PLANAR_V)};
  int pitches[3] = {frame->GetPitch(PLANAR_Y), frame->GetPitch(PLANAR_U), frame->GetPitch(PLANAR_V)};

  const bool sameLayout = picture.format == AV_PIX_FMT_YUV420P && CoversExactly(picture.width, target_.width) &&
                          CoversExactly(picture.height, target_.height);
  if (sameLayout) {
    CopyPlane(picture.data[0], picture.linesize[0], planes[0], pitches[0], target_.width, target_.height);
    CopyPlane(picture.data[1], picture.linesize[1], planes[1], pitches[1], target_.width / 2, target_.height / 2);
    CopyPlane(picture.data[2], picture.linesize[2], planes[2], pitches[2], target_.width / 2, target_.height / 2);
    return frame;
  }

  const auto format = static_cast<AVPixelFormat>(picture.format);
  const int sourceWidth = CoversExactly(picture.width, target_.width) ? target_.width : picture.width;
  const int sourceHeight = CoversExactly(picture.height, target_.height) ? target_.height : picture.height;
  scaler_.reset(sws_getCachedContext(scaler_.release(), sourceWidth, sourceHeight, format, target_.width,
                                     target_.height, AV_PIX_FMT_YUV420P, SWS_LANCZOS | SWS_ACCURATE_RND, nullptr,
                                     nullptr, nullptr));
  if (!scaler_) {
    const char* name = av_get_pix_fmt_name(format);
    throw VideoFileError("cannot convert the pictures of \"" + path_ + "\" to YV12: libswscale does not read " +
                         (name != nullptr ? name : "their pixel format"));
  }
  sws_scale(scaler_.get(), picture.data, picture.linesize, 0, sourceHeight, planes, pitches);
  return frame;
}

}  // namespace cutweave::video
