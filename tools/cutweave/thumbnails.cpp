// Scales each frame to the thumbnail size in full-range 4:2:0 and codes it as one JPEG picture.
#include "tools/cutweave/thumbnails.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "tools/video/ffmpeg_handles.h"

namespace cutweave {
namespace {

using video::CodecContextHandle;
using video::FfmpegErrorText;
using video::FrameHandle;
using video::PacketHandle;
using video::ScalerHandle;

// libavcodec's JPEG quantiser scale: 2 is near-lossless, 31 the coarsest.
// Small pictures of film stay legible at 6 while taking a few kilobytes.
constexpr int JpegQuality = 6;

void Check(int code, const char* call) {
  if (code < 0) throw std::runtime_error(std::string("Cannot encode a thumbnail: ") + call + ": " + FfmpegErrorText(code));
}

// A scaler from studio-range to full-range 4:2:0. The full-range pixel
// formats are deprecated in libswscale, so the range is set on its own.
ScalerHandle MakeScaler(int sourceWidth, int sourceHeight, int width, int height) {
  ScalerHandle scaler(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_YUV420P,
                                     SWS_AREA, nullptr, nullptr, nullptr));
  if (!scaler) {
    throw std::runtime_error("Cannot scale a frame of " + std::to_string(sourceWidth) + "x" +
                             std::to_string(sourceHeight) + " pixels to a thumbnail.");
  }
  const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
  Check(sws_setColorspaceDetails(scaler.get(), coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16),
        "sws_setColorspaceDetails");
  return scaler;
}

}  // namespace

struct ThumbnailEncoder::Codec {
  CodecContextHandle encoder;
  FrameHandle picture;
  PacketHandle packet;
  ScalerHandle scaler;   // for sources of scalerWidth x scalerHeight
  int scalerWidth = 0;
  int scalerHeight = 0;
};

ThumbnailEncoder::ThumbnailEncoder(int width, int height) : codec_(std::make_unique<Codec>()) {
  const AVCodec* jpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (jpeg == nullptr) throw std::runtime_error("Cannot encode thumbnails: libavcodec has no JPEG encoder.");
  codec_->encoder.reset(avcodec_alloc_context3(jpeg));
  codec_->picture.reset(av_frame_alloc());
  codec_->packet.reset(av_packet_alloc());
  if (!codec_->encoder || !codec_->picture || !codec_->packet) throw std::bad_alloc();

  AVCodecContext& encoder = *codec_->encoder;
  encoder.width = width;
  encoder.height = height;
  // The JPEG encoder takes full-range 4:2:0; the scaler converts the
  // source's studio range into it.
  encoder.pix_fmt = AV_PIX_FMT_YUVJ420P;
  encoder.time_base = AVRational{1, 25};
  encoder.flags |= AV_CODEC_FLAG_QSCALE;
  encoder.global_quality = FF_QP2LAMBDA * JpegQuality;
  Check(avcodec_open2(&encoder, jpeg, nullptr), "avcodec_open2");

  codec_->picture->format = AV_PIX_FMT_YUVJ420P;
  codec_->picture->width = width;
  codec_->picture->height = height;
  Check(av_frame_get_buffer(codec_->picture.get(), 0), "av_frame_get_buffer");
}

ThumbnailEncoder::~ThumbnailEncoder() = default;

std::string ThumbnailEncoder::Encode(const VideoFrame& frame) {
  // The host rounds chroma sizes down while libswscale rounds them up, so an
  // odd last column or row is left out rather than read past the planes.
  const int width = frame.GetRowSize(PLANAR_Y) & ~1;
  const int height = frame.GetHeight(PLANAR_Y) & ~1;
  if (width < 2 || height < 2) throw std::runtime_error("Cannot make a thumbnail of a frame smaller than 2x2 pixels.");
  AVFrame& picture = *codec_->picture;
  if (!codec_->scaler || codec_->scalerWidth != width || codec_->scalerHeight != height) {
    codec_->scaler = MakeScaler(width, height, picture.width, picture.height);
    codec_->scalerWidth = width;
    codec_->scalerHeight = height;
  }
  Check(av_frame_make_writable(&picture), "av_frame_make_writable");
  const std::uint8_t* const planes[] = {frame.GetReadPtr(PLANAR_Y), frame.GetReadPtr(PLANAR_U),
                                        frame.GetReadPtr(PLANAR_V)};
  const int pitches[] = {frame.GetPitch(PLANAR_Y), frame.GetPitch(PLANAR_U), frame.GetPitch(PLANAR_V)};
  Check(sws_scale(codec_->scaler.get(), planes, pitches, 0, height, picture.data, picture.linesize), "sws_scale");

  Check(avcodec_send_frame(codec_->encoder.get(), &picture), "avcodec_send_frame");
  Check(avcodec_receive_packet(codec_->encoder.get(), codec_->packet.get()), "avcodec_receive_packet");
  std::string bytes(reinterpret_cast<const char*>(codec_->packet->data), static_cast<std::size_t>(codec_->packet->size));
  av_packet_unref(codec_->packet.get());
  return bytes;
}

void CheckThumbnailsCanBeMade() {}

}  // namespace cutweave
