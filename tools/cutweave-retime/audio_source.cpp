// Decoding one audio track with libavformat and libavcodec into planar doubles, which hold every format's samples exactly.
#include "tools/cutweave-retime/audio_source.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

extern "C" {
#include <libavutil/opt.h>
}

#include "support/quoting.h"

namespace cutweave::retime {
namespace {

using video::FfmpegErrorText;

std::string Tag(AVDictionary* metadata, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
  return entry != nullptr ? entry->value : "";
}

// The audio streams of the file, for a message: "1, 2", or "none".
std::string AudioStreamsOf(const AVFormatContext& format) {
  std::string list;
  for (unsigned k = 0; k < format.nb_streams; ++k) {
    if (format.streams[k]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    list += (list.empty() ? "" : ", ") + std::to_string(k);
  }
  return list.empty() ? "none" : list;
}

// How many samples the audio stream starts after the file's video (before
// it, when negative): the map's times are the video's. Starts more than a
// day apart are no timing to follow and are ignored.
std::int64_t AudioStartAfterVideo(const AVFormatContext& format, const AVStream& audio, int sampleRate) {
  for (unsigned k = 0; k < format.nb_streams; ++k) {
    const AVStream& video = *format.streams[k];
    if (video.codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (video.disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
    if (audio.start_time == AV_NOPTS_VALUE || video.start_time == AV_NOPTS_VALUE) return 0;
    const double seconds = static_cast<double>(audio.start_time) * av_q2d(audio.time_base) -
                           static_cast<double>(video.start_time) * av_q2d(video.time_base);
    if (!(std::abs(seconds) < 86400)) return 0;
    return std::llround(seconds * sampleRate);
  }
  return 0;
}

}  // namespace

AudioSource::AudioSource(const std::string& path, std::optional<int> stream) : path_(path) {
  const auto fail = [&](const std::string& reason) { throw std::runtime_error(Quoted(path) + " " + reason); };
  AVFormatContext* opened = nullptr;
  if (const int status = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); status < 0)
    fail("cannot be opened as audio: " + FfmpegErrorText(status));
  format_.reset(opened);
  if (const int status = avformat_find_stream_info(format_.get(), nullptr); status < 0)
    fail("cannot be read: " + FfmpegErrorText(status));
  if (stream) {
    if (*stream < 0 || static_cast<unsigned>(*stream) >= format_->nb_streams ||
        format_->streams[*stream]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
      fail("has no audio stream " + std::to_string(*stream) + "; its audio streams are " +
           AudioStreamsOf(*format_) + ".");
    streamIndex_ = *stream;
  } else {
    streamIndex_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (streamIndex_ < 0) fail("holds no audio stream.");
  }
  const AVStream& chosen = *format_->streams[streamIndex_];
  const AVCodec* codec = avcodec_find_decoder(chosen.codecpar->codec_id);
  if (codec == nullptr) fail("has audio in " + std::string(avcodec_get_name(chosen.codecpar->codec_id)) +
                             ", which this build of FFmpeg cannot decode.");
  decoder_.reset(avcodec_alloc_context3(codec));
  packet_.reset(av_packet_alloc());
  frame_.reset(av_frame_alloc());
  if (!decoder_ || !packet_ || !frame_) throw std::bad_alloc();
  if (avcodec_parameters_to_context(decoder_.get(), chosen.codecpar) < 0 ||
      avcodec_open2(decoder_.get(), codec, nullptr) < 0)
    fail("has an audio stream its decoder cannot open.");
  if (decoder_->sample_rate < 1 || decoder_->ch_layout.nb_channels < 1)
    fail("has an audio stream with no sample rate or no channels.");
  track_.sampleRate = decoder_->sample_rate;
  track_.sampleFormat = decoder_->sample_fmt;
  track_.bitsPerRawSample = decoder_->bits_per_raw_sample;
  track_.layout = ChannelLayout(decoder_->ch_layout);
  track_.language = Tag(chosen.metadata, "language");
  track_.title = Tag(chosen.metadata, "title");
  if (track_.title.empty()) track_.title = Tag(format_->metadata, "title");
  buffer_.assign(static_cast<std::size_t>(track_.layout.Channels()), {});
  offset_ = AudioStartAfterVideo(*format_, chosen, track_.sampleRate);
}

std::optional<double> AudioSource::Duration() const {
  const AVStream& stream = *format_->streams[streamIndex_];
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
    return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
    return static_cast<double>(format_->duration) / AV_TIME_BASE;
  return std::nullopt;
}

AudioSource::~AudioSource() { swr_free(&converter_); }

void AudioSource::Append(const AVFrame& frame) {
  if (frame.ch_layout.nb_channels != track_.layout.Channels() || frame.sample_rate != track_.sampleRate)
    throw std::runtime_error(Quoted(path_) + " changes its channels or sample rate within the track; "
                             "cutweave-retime moves tracks that keep them.");
  if (converter_ == nullptr) {
    if (swr_alloc_set_opts2(&converter_, track_.layout.ForResampler(), AV_SAMPLE_FMT_DBLP, frame.sample_rate,
                            track_.layout.ForResampler(),
                            static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr) < 0 ||
        swr_init(converter_) < 0)
      throw std::runtime_error(Quoted(path_) + " has samples that cannot be converted.");
  }
  const std::size_t reached = buffer_.front().size();
  std::vector<std::uint8_t*> planes(buffer_.size());
  for (std::size_t c = 0; c < buffer_.size(); ++c) {
    buffer_[c].resize(reached + static_cast<std::size_t>(frame.nb_samples));
    planes[c] = reinterpret_cast<std::uint8_t*>(buffer_[c].data() + reached);
  }
  const int converted = swr_convert(converter_, planes.data(), frame.nb_samples,
                                    const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
  if (converted < 0) throw std::runtime_error(Quoted(path_) + " has samples that cannot be converted.");
  for (auto& channel : buffer_) channel.resize(reached + static_cast<std::size_t>(converted));
}

bool AudioSource::DecodeMore() {
  while (!ended_) {
    const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
    if (received == 0) {
      Append(*frame_);
      av_frame_unref(frame_.get());
      return true;
    }
    if (received == AVERROR_EOF) {
      ended_ = true;
      break;
    }
    if (received != AVERROR(EAGAIN))
      throw std::runtime_error(Quoted(path_) + " cannot be decoded: " + FfmpegErrorText(received));
    if (flushing_) {
      ended_ = true;
      break;
    }
    const int read = av_read_frame(format_.get(), packet_.get());
    if (read == AVERROR_EOF) {
      flushing_ = true;
      avcodec_send_packet(decoder_.get(), nullptr);
      continue;
    }
    if (read < 0) throw std::runtime_error(Quoted(path_) + " cannot be read: " + FfmpegErrorText(read));
    if (packet_->stream_index == streamIndex_) {
      const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
      // A damaged packet loses its samples, not the track.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
        av_packet_unref(packet_.get());
        throw std::runtime_error(Quoted(path_) + " cannot be decoded: " + FfmpegErrorText(sent));
      }
    }
    av_packet_unref(packet_.get());
  }
  return false;
}

void AudioSource::Read(std::int64_t timelineStart, std::int64_t count, PlanarSamples& out) {
  const std::int64_t start = timelineStart - offset_;
  if (std::max<std::int64_t>(start, 0) < bufferStart_) throw std::logic_error("audio samples read again after their release");
  while (!ended_ && Decoded() < start + count) DecodeMore();
  out.resize(buffer_.size());
  for (std::size_t c = 0; c < buffer_.size(); ++c) {
    out[c].assign(static_cast<std::size_t>(count), 0.0);
    const std::int64_t from = std::max(start, bufferStart_);
    const std::int64_t to = std::min(start + count, Decoded());
    for (std::int64_t k = from; k < to; ++k)
      out[c][static_cast<std::size_t>(k - start)] = buffer_[c][static_cast<std::size_t>(k - bufferStart_ + bufferOffset_)];
  }
}

void AudioSource::Release(std::int64_t timelinePosition) {
  const std::int64_t position = timelinePosition - offset_;
  const std::int64_t forget = std::clamp<std::int64_t>(position - bufferStart_, 0, Buffered());
  bufferStart_ += forget;
  bufferOffset_ += forget;
  // The vectors shed their front once it outweighs what they still hold.
  if (bufferOffset_ > Buffered()) {
    for (auto& channel : buffer_) channel.erase(channel.begin(), channel.begin() + bufferOffset_);
    bufferOffset_ = 0;
  }
}

}  // namespace cutweave::retime
