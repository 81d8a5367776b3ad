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
constexpr int kRowAlign = 64;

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

FrameConverter::FrameConverter(const VideoInfo& size, std::string file) : target(size), path(std::move(file)) {
  target.pixel_type = VideoInfo::CS_YV12;
}

PVideoFrame FrameConverter::Convert(const AVFrame& picture) {
  PVideoFrame frame = MakeVideoFrame(target, kRowAlign);
  BYTE* planes[3] = {frame->GetWritePtr(PLANAR_Y), frame->GetWritePtr(PLANAR_U), frame->GetWritePtr(PLANAR_V)};
  int pitches[3] = {frame->GetPitch(PLANAR_Y), frame->GetPitch(PLANAR_U), frame->GetPitch(PLANAR_V)};

  const bool sameLayout = picture.format == AV_PIX_FMT_YUV420P && CoversExactly(picture.width, target.width) &&
                          CoversExactly(picture.height, target.height);
  if (sameLayout) {
    CopyPlane(picture.data[0], picture.linesize[0], planes[0], pitches[0], target.width, target.height);
    CopyPlane(picture.data[1], picture.linesize[1], planes[1], pitches[1], target.width / 2, target.height / 2);
    CopyPlane(picture.data[2], picture.linesize[2], planes[2], pitches[2], target.width / 2, target.height / 2);
    return frame;
  }

  const auto format = static_cast<AVPixelFormat>(picture.format);
  const int sourceWidth = CoversExactly(picture.width, target.width) ? target.width : picture.width;
  const int sourceHeight = CoversExactly(picture.height, target.height) ? target.height : picture.height;
  scaler.reset(sws_getCachedContext(scaler.release(), sourceWidth, sourceHeight, format, target.width,
                                    target.height, AV_PIX_FMT_YUV420P, SWS_LANCZOS | SWS_ACCURATE_RND, nullptr,
                                    nullptr, nullptr));
  if (!scaler) {
    const char* name = av_get_pix_fmt_name(format);
    throw VideoFileError("cannot convert the pictures of \"" + path + "\" to YV12: libswscale does not read " +
                         (name != nullptr ? name : "their pixel format"));
  }
  sws_scale(scaler.get(), picture.data, picture.linesize, 0, sourceHeight, planes, pitches);
  return frame;
}

}  // namespace cutweave::video
