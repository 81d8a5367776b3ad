// Encodes painted pictures into a video file with libavformat and libavcodec.
#include "tests/support/test_video.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <memory>
#include <stdexcept>
#include <string>

#include "tools/video/ffmpeg_handles.h"

namespace cutweave::testing {
namespace {

using video::CodecContextHandle;
using video::FfmpegErrorText;
using video::FrameHandle;
using video::PacketHandle;
using video::ScalerHandle;

// Turns pictures painted by a callback into an encoded, muxed video file. EncodeTestVideo sets up
// the container and encoder, writes the header, then paints, converts if necessary, and encodes
// one picture at a time; a null frame drains the encoder before the trailer is written. The same
// canvas and packet serve every picture. Failed library calls that are checked become exceptions,
// and the handles then release whatever had been set up.
struct OutputFormatCloser {
  void operator()(AVFormatContext* context) const {
    // pb is still null if setup failed before avio_open, and formats flagged AVFMT_NOFILE do their
    // own I/O. The file is closed first because pb is reached through the context that is freed
    // next.
    if (context->pb != nullptr && (context->oformat->flags & AVFMT_NOFILE) == 0) {
      avio_closep(&context->pb);
    }
    avformat_free_context(context);
  }
};
using OutputFormatHandle = std::unique_ptr<AVFormatContext, OutputFormatCloser>;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what);
}

// Only negative codes are failures; avformat_write_header, for one, can succeed with a positive
// value.
void Check(int code, const std::string& path, const char* call) {
  if (code < 0) Fail(path, std::string(call) + ": " + FfmpegErrorText(code));
}

// Decides whether the painter can work in the file's own format. For example, yuyv422 is refused
// as packed, yuv420p10le for its depth of 10 and gbrp as RGB, so those go through the converter.
bool IsPlanarYuv8(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  return descriptor != nullptr && descriptor->nb_components == 3 &&
         (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) != 0 &&
         (descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0 && descriptor->comp[0].depth == 8;
}

// Format and size must be set before av_frame_get_buffer, which derives the planes from them.
// Alignment 0 lets the library choose, so a row may be longer than the picture is wide.
FrameHandle AllocatePicture(AVPixelFormat format, int width, int height, const std::string& path) {
  FrameHandle frame(av_frame_alloc());
  if (!frame) Fail(path, "out of memory for a frame");
  frame->format = format;
  frame->width = width;
  frame->height = height;
  Check(av_frame_get_buffer(frame.get(), 0), path, "av_frame_get_buffer");
  return frame;
}

// The result only points into the frame's buffers; it goes stale when av_frame_make_writable
// replaces them.
TestPicture PlanesOf(AVFrame& frame) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  // Subsampled sizes round up: a width of 97 with a shift of 1 gives 49 chroma columns, so the
  // last luma column keeps its chroma.
  const int chromaWidth = AV_CEIL_RSHIFT(frame.width, static_cast<int>(descriptor->log2_chroma_w));
  const int chromaHeight = AV_CEIL_RSHIFT(frame.height, static_cast<int>(descriptor->log2_chroma_h));
  return {{frame.data[0], frame.linesize[0], frame.width, frame.height},
          {frame.data[1], frame.linesize[1], chromaWidth, chromaHeight},
          {frame.data[2], frame.linesize[2], chromaWidth, chromaHeight}};
}

void SetEncoderQuality(AVCodecContext& encoder, const AVCodec& codec, int keyframeInterval, bool openGop) {
  // Keyframes are forced frame by frame; the encoder's own GOP is one longer
  // so that it never adds one of its own.
  encoder.gop_size = keyframeInterval + 1;
  encoder.keyint_min = keyframeInterval;
  if (codec.id == AV_CODEC_ID_H264 || codec.id == AV_CODEC_ID_HEVC) {
    // No extra keyframes at scene changes, so that keyframes fall exactly
    // every keyframeInterval frames; B-frames stay on to exercise reordering.
    av_opt_set(encoder.priv_data, "preset", "veryfast", 0);
    av_opt_set(encoder.priv_data, "crf", "20", 0);
    const char* x264Params = openGop ? "scenecut=0:open-gop=1" : "scenecut=0";
    // openGop takes effect for H.264 only. HEVC gets fixed parameters, which also limit x265's own
    // messages to errors.
    av_opt_set(encoder.priv_data, codec.id == AV_CODEC_ID_H264 ? "x264-params" : "x265-params",
               codec.id == AV_CODEC_ID_H264 ? x264Params : "scenecut=0:log-level=error", 0);
  } else {
    // These encoders run at a constant quantiser of 3, expressed in FFmpeg's lambda units, rather
    // than at a target bit rate.
    encoder.flags |= AV_CODEC_FLAG_QSCALE;
    encoder.global_quality = FF_QP2LAMBDA * 3;
    if (codec.id == AV_CODEC_ID_MPEG4 || codec.id == AV_CODEC_ID_MPEG2VIDEO) {
      encoder.max_b_frames = 2;
    }
  }
}

// Sends one frame (or the end of stream, for nullptr) and writes every packet that comes out.
void EncodeAndWrite(AVCodecContext& encoder, const AVFrame* frame, AVFormatContext& output,
                    AVStream& stream, AVPacket& packet, const std::string& path) {
  // Each call drains the encoder until it asks for more input, so it has room for the next frame.
  // With B-frames one call may yield no packet and a later one several.
  Check(avcodec_send_frame(&encoder, frame), path, "avcodec_send_frame");
  for (;;) {
    const int received = avcodec_receive_packet(&encoder, &packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    Check(received, path, "avcodec_receive_packet");
    // The muxer may change the stream's time base while writing the header. At 25 frames a second,
    // timestamp 1 becomes 512 if the stream counts in 1/12800 s.
    av_packet_rescale_ts(&packet, encoder.time_base, stream.time_base);
    packet.stream_index = stream.index;
    // This call takes over the packet's reference and leaves the packet blank, ready for the next
    // receive.
    Check(av_interleaved_write_frame(&output, &packet), path, "av_interleaved_write_frame");
  }
}

}  // namespace

void EncodeTestVideo(const std::string& path, const TestVideoOptions& options,
                     const FramePainter& paint) {
  // Encoders report statistics at info level; tests want only real trouble.
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* rawOutput = nullptr;
  Check(avformat_alloc_output_context2(&rawOutput, nullptr, nullptr, path.c_str()), path,
        "avformat_alloc_output_context2");
  const OutputFormatHandle output(rawOutput);

  const AVCodec* codec = avcodec_find_encoder_by_name(options.codec.c_str());
  if (codec == nullptr) Fail(path, "no encoder named " + options.codec);
  const AVPixelFormat fileFormat = av_get_pix_fmt(options.pixelFormat.c_str());
  if (fileFormat == AV_PIX_FMT_NONE) Fail(path, "no pixel format named " + options.pixelFormat);

  AVStream* stream = avformat_new_stream(output.get(), nullptr);
  if (stream == nullptr) Fail(path, "out of memory for a stream");
  const CodecContextHandle encoder(avcodec_alloc_context3(codec));
  if (!encoder) Fail(path, "out of memory for an encoder");
  encoder->width = options.width;
  encoder->height = options.height;
  encoder->pix_fmt = fileFormat;
  // One tick lasts one frame, so the picture number serves directly as its timestamp; 30000/1001
  // frames a second gives a tick of 1001/30000 s.
  encoder->time_base = AVRational{options.fpsDenominator, options.fpsNumerator};
  encoder->framerate = AVRational{options.fpsNumerator, options.fpsDenominator};
  encoder->sample_aspect_ratio = AVRational{options.pixelAspectNumerator, options.pixelAspectDenominator};
  SetEncoderQuality(*encoder, *codec, options.keyframeInterval, options.openGop);
  // Such containers keep the codec's parameter sets in their header, and the encoder must know
  // this before it is opened.
  if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  Check(avcodec_open2(encoder.get(), codec, nullptr), path, "avcodec_open2");
  // Copied after opening, because the encoder produces its extradata then.
  Check(avcodec_parameters_from_context(stream->codecpar, encoder.get()), path,
        "avcodec_parameters_from_context");
  stream->time_base = encoder->time_base;
  stream->avg_frame_rate = encoder->framerate;
  stream->sample_aspect_ratio = encoder->sample_aspect_ratio;

  if ((output->oformat->flags & AVFMT_NOFILE) == 0) {
    Check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), path, "avio_open");
  }
  AVDictionary* muxerOptions = nullptr;
  if (options.faststart) av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
  const int written = avformat_write_header(output.get(), &muxerOptions);
  // Freed before the check, which may throw. The dictionary now holds the options the muxer did
  // not recognise, such as movflags outside the MP4 family, and these are ignored.
  av_dict_free(&muxerOptions);
  Check(written, path, "avformat_write_header");

  const bool paintDirectly = IsPlanarYuv8(fileFormat);
  const AVPixelFormat paintFormat = paintDirectly ? fileFormat : AV_PIX_FMT_YUV444P;
  const FrameHandle canvas = AllocatePicture(paintFormat, options.width, options.height, path);
  FrameHandle converted;
  ScalerHandle converter;
  if (!paintDirectly) {
    // The converter changes only the sample layout, not the size, so point sampling is enough.
    converted = AllocatePicture(fileFormat, options.width, options.height, path);
    converter.reset(sws_getContext(options.width, options.height, paintFormat, options.width,
                                   options.height, fileFormat, SWS_POINT, nullptr, nullptr,
                                   nullptr));
    if (!converter) Fail(path, "libswscale cannot convert to " + options.pixelFormat);
  }

  const PacketHandle packet(av_packet_alloc());
  if (!packet) Fail(path, "out of memory for a packet");
  for (int n = 0; n < options.frameCount; ++n) {
    // The encoder may still hold a reference to the last frame's buffers.
    Check(av_frame_make_writable(canvas.get()), path, "av_frame_make_writable");
    // Taken anew for each picture, since making the canvas writable may have moved it to other
    // buffers.
    TestPicture picture = PlanesOf(*canvas);
    paint(n, picture);
    AVFrame* toSend = canvas.get();
    if (!paintDirectly) {
      // The encoder may hold this frame too, as it is the one sent when converting.
      Check(av_frame_make_writable(converted.get()), path, "av_frame_make_writable");
      sws_scale(converter.get(), canvas->data, canvas->linesize, 0, options.height,
                converted->data, converted->linesize);
      toSend = converted.get();
    }
    toSend->pts = n;
    // Forced in display order, since GOP counting in coded order drifts with B-frames.
    toSend->pict_type = n % options.keyframeInterval == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    EncodeAndWrite(*encoder, toSend, *output, *stream, *packet, path);
  }
  // Pictures held back for reordering come out only now, and must be written before the trailer
  // completes the file.
  EncodeAndWrite(*encoder, nullptr, *output, *stream, *packet, path);
  Check(av_write_trailer(output.get()), path, "av_write_trailer");
}

FramePainter StampedPainter() {
  return [](int frame, TestPicture& picture) {
    for (int y = 0; y < picture.y.height; ++y) {
      std::uint8_t* row = picture.y.data + static_cast<std::ptrdiff_t>(y) * picture.y.pitch;
      for (int x = 0; x < picture.y.width; ++x) {
        // A triangle wave without a jump: phases 0 and 255 give 64, 127 and 128 give 191. At x =
        // 10, y = 4, frame 2 the phase is 10 + 2 + 6 = 18 and the value 82. Each frame shifts the
        // pattern by three pixels.
        const int phase = (x + y / 2 + 3 * frame) % 256;
        row[x] = static_cast<std::uint8_t>(64 + (phase < 128 ? phase : 255 - phase));
      }
    }
    for (const PicturePlane* chroma : {&picture.u, &picture.v}) {
      for (int y = 0; y < chroma->height; ++y) {
        std::uint8_t* row = chroma->data + static_cast<std::ptrdiff_t>(y) * chroma->pitch;
        for (int x = 0; x < chroma->width; ++x) row[x] = 128;
      }
    }
    // Painted last, since the gradient covers the whole plane. A frame number above
    // kMaxStampedFrame throws here, and the exception leaves EncodeTestVideo.
    PaintFrameStamp(picture.y, frame);
  };
}

}  // namespace cutweave::testing
