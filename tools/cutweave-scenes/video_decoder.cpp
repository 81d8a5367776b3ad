// Demuxing and decoding with libavformat and libavcodec, skipping damaged packets.
#include "tools/cutweave-scenes/video_decoder.h"

#include <new>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

// Throws the message of a failed FFmpeg call that the user cannot work around.
void Check(int code, const std::string& path, std::string_view step) {
  if (code < 0) throw ToolError(VideoFailureMessage(path, step, video::FfmpegErrorText(code)));
}

}  // namespace

VideoDecoder::VideoDecoder(const std::string& path) : path_(path), packet_(av_packet_alloc()) {
  if (!packet_) throw std::bad_alloc();
  AVFormatContext* raw = nullptr;
  if (const int code = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); code < 0) {
    throw ToolError(CannotOpenVideoMessage(path, video::FfmpegErrorText(code)));
  }
  input_.reset(raw);
  Check(avformat_find_stream_info(input_.get(), nullptr), path, "reading the stream information");

  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0 || codec == nullptr) throw ToolError(NoVideoStreamMessage(path));
  stream_ = input_->streams[index];
  // Only this stream is read; the demuxer may drop the others' packets early.
  for (unsigned i = 0; i < input_->nb_streams; ++i) {
    if (static_cast<int>(i) != index) input_->streams[i]->discard = AVDISCARD_ALL;
  }

  decoder_.reset(avcodec_alloc_context3(codec));
  if (!decoder_) throw std::bad_alloc();
  Check(avcodec_parameters_to_context(decoder_.get(), stream_->codecpar), path, "setting up the decoder");
  decoder_->pkt_timebase = stream_->time_base;
  // Frame threads keep display order and use every core; 0 lets FFmpeg choose.
  decoder_->thread_count = 0;
  Check(avcodec_open2(decoder_.get(), codec, nullptr), path, "opening the decoder");
}

bool VideoDecoder::Next(AVFrame* frame) {
  while (true) {
    const int code = avcodec_receive_frame(decoder_.get(), frame);
    if (code == 0) {
      frame->pts = frame->best_effort_timestamp;
      return true;
    }
    if (code == AVERROR_EOF) return false;
    if (code != AVERROR(EAGAIN)) Check(code, path_, "decoding");
    if (!SendNextPacket()) return false;
  }
}

bool VideoDecoder::SendNextPacket() {
  if (flushing_) return false;
  while (true) {
    const int read = av_read_frame(input_.get(), packet_.get());
    if (read == AVERROR_EOF) {
      flushing_ = true;
      Check(avcodec_send_packet(decoder_.get(), nullptr), path_, "flushing the decoder");
      return true;
    }
    Check(read, path_, "reading");
    if (packet_->stream_index != stream_->index) {
      av_packet_unref(packet_.get());
      continue;
    }
    const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
    av_packet_unref(packet_.get());
    // A damaged packet costs its frame, not the whole run; the caller warns.
    if (sent == AVERROR_INVALIDDATA) {
      ++damagedPackets_;
      continue;
    }
    Check(sent, path_, "decoding");
    return true;
  }
}

std::int64_t VideoDecoder::ExpectedFrames() const { return stream_->nb_frames > 0 ? stream_->nb_frames : 0; }

AVRational VideoDecoder::TimeBase() const { return stream_->time_base; }

AVRational VideoDecoder::SampleAspectRatio() const {
  const AVRational ratio = av_guess_sample_aspect_ratio(input_.get(), stream_, nullptr);
  return ratio.num > 0 && ratio.den > 0 ? ratio : AVRational{0, 1};
}

}  // namespace cutweave::scenes
