// Owning handles for FFmpeg's objects and the one way to turn its error codes into text.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace cutweave::video {

struct InputFormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// A demuxer opened with avformat_open_input, closed on release.
using InputFormatHandle = std::unique_ptr<AVFormatContext, InputFormatCloser>;
// A codec context, freed on release.
using CodecContextHandle = std::unique_ptr<AVCodecContext, CodecContextFreer>;
// A frame, unreferenced and freed on release.
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
// A packet, unreferenced and freed on release.
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
// A libswscale context, freed on release.
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

// FFmpeg's own sentence for an error code returned by one of its calls.
inline std::string FfmpegErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace cutweave::video
