// Encoding the moved track with libavcodec and muxing it into memory with libavformat, then writing it through the one writer.
#include "tools/cutweave-retime/audio_sink.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavutil/opt.h>
}

#include "support/output_file.h"
#include "support/quoting.h"

namespace cutweave::retime {

// The muxer's way into the memory the container is written to.
struct AudioSinkIo {
  static int Write(void* opaque, std::uint8_t* data, int size) {
    auto& sink = *static_cast<AudioSink*>(opaque);
    const std::int64_t end = sink.position_ + size;
    if (end > sink.limit_) {
      sink.tooLarge_ = true;
      return AVERROR(EFBIG);
    }
    for (int done = 0; done < size;) {
      const ssize_t written = ::pwrite(sink.spool_, data + done, static_cast<std::size_t>(size - done),
                                       static_cast<off_t>(sink.position_ + done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        sink.spoolError_ = written < 0 ? errno : ENOSPC;
        return AVERROR(sink.spoolError_);
      }
      done += static_cast<int>(written);
    }
    sink.position_ = end;
    sink.size_ = std::max(sink.size_, end);
    return size;
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto& sink = *static_cast<AudioSink*>(opaque);
    if (whence & AVSEEK_SIZE) return sink.size_;
    std::int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: break;
      case SEEK_CUR: target += sink.position_; break;
      case SEEK_END: target += sink.size_; break;
      default: return AVERROR(EINVAL);
    }
    if (target < 0 || target > sink.limit_) return AVERROR(EINVAL);
    sink.position_ = target;
    return target;
  }
};

namespace {

using video::FfmpegErrorText;

std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

struct Encoding {
  const char* muxer;
  AVCodecID codec;
  AVSampleFormat sampleFormat;
  int bitsPerRawSample = 0;
};

bool Integer24(const AudioTrack& track) {
  const AVSampleFormat packed = av_get_packed_sample_fmt(track.sampleFormat);
  return packed == AV_SAMPLE_FMT_U8 || packed == AV_SAMPLE_FMT_S16 ||
         (packed == AV_SAMPLE_FMT_S32 && track.bitsPerRawSample > 0 && track.bitsPerRawSample <= 24);
}

Encoding Flac(const AudioTrack& track, const char* muxer) {
  const AVSampleFormat packed = av_get_packed_sample_fmt(track.sampleFormat);
  if (packed == AV_SAMPLE_FMT_U8 || packed == AV_SAMPLE_FMT_S16) return {muxer, AV_CODEC_ID_FLAC, AV_SAMPLE_FMT_S16, 16};
  return {muxer, AV_CODEC_ID_FLAC, AV_SAMPLE_FMT_S32, 24};
}

// PCM in the track's own format; 24 bits held in 32 are written as 24.
Encoding Pcm(const AudioTrack& track, const char* muxer) {
  switch (av_get_packed_sample_fmt(track.sampleFormat)) {
    case AV_SAMPLE_FMT_U8: return {muxer, AV_CODEC_ID_PCM_U8, AV_SAMPLE_FMT_U8};
    case AV_SAMPLE_FMT_S16: return {muxer, AV_CODEC_ID_PCM_S16LE, AV_SAMPLE_FMT_S16};
    case AV_SAMPLE_FMT_S32:
      if (track.bitsPerRawSample > 0 && track.bitsPerRawSample <= 24)
        return {muxer, AV_CODEC_ID_PCM_S24LE, AV_SAMPLE_FMT_S32, 24};
      return {muxer, AV_CODEC_ID_PCM_S32LE, AV_SAMPLE_FMT_S32};
    case AV_SAMPLE_FMT_DBL: return {muxer, AV_CODEC_ID_PCM_F64LE, AV_SAMPLE_FMT_DBL};
    case AV_SAMPLE_FMT_S64: return {muxer, AV_CODEC_ID_PCM_S64LE, AV_SAMPLE_FMT_S64};
    default: return {muxer, AV_CODEC_ID_PCM_F32LE, AV_SAMPLE_FMT_FLT};
  }
}

Encoding EncodingFor(const std::string& path, const AudioTrack& track) {
  const std::string extension = Extension(path);
  if (extension == ".wav") return Pcm(track, "wav");
  if (extension == ".flac") return Flac(track, "flac");
  if (extension == ".mka") return Integer24(track) ? Flac(track, "matroska") : Pcm(track, "matroska");
  if (extension == ".opus") return {"opus", AV_CODEC_ID_OPUS, AV_SAMPLE_FMT_FLT};
  throw std::runtime_error(Quoted(path) + " does not end in .wav, .flac, .mka or .opus.");
}

}  // namespace

bool IsAudioFileName(const std::string& path) {
  const std::string extension = Extension(path);
  return extension == ".wav" || extension == ".flac" || extension == ".mka" || extension == ".opus";
}

namespace {

// An unnamed file in OUT's directory, gone when closed, so that no run,
// however it ends, leaves it behind, and the container's size is bounded
// by the disk there rather than by the memory.
int OpenSpool(const std::string& path) {
  std::filesystem::path directory = std::filesystem::path(path).parent_path();
  if (directory.empty()) directory = ".";
  int spool = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spool < 0) {
    // File systems without unnamed files: a named one, unlinked at once.
    std::string name = (directory / ".cutweave-retime-XXXXXX").string();
    spool = ::mkstemp(name.data());
    if (spool >= 0) ::unlink(name.c_str());
  }
  if (spool < 0)
    throw std::runtime_error(Quoted(path) + " cannot be written: no temporary file can be made beside it: " +
                             std::strerror(errno) + ".");
  return spool;
}

}  // namespace

bool IsOpusFileName(const std::string& path) { return Extension(path) == ".opus"; }

AudioSink::AudioSink(const std::string& path, const AudioTrack& track, int sampleRate) : path_(path) {
  const auto fail = [&](const std::string& reason) {
    throw std::runtime_error(Quoted(path) + " cannot be written: " + reason);
  };
  const Encoding encoding = EncodingFor(path, track);
  const AVCodec* codec = encoding.codec == AV_CODEC_ID_OPUS ? avcodec_find_encoder_by_name("libopus")
                                                            : avcodec_find_encoder(encoding.codec);
  if (codec == nullptr) fail("this build of FFmpeg has no encoder for " + std::string(avcodec_get_name(encoding.codec)) + ".");
  encoder_.reset(avcodec_alloc_context3(codec));
  frame_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!encoder_ || !frame_ || !packet_) throw std::bad_alloc();
  encoder_->sample_rate = sampleRate;
  encoder_->sample_fmt = encoding.sampleFormat;
  encoder_->bits_per_raw_sample = encoding.bitsPerRawSample;
  encoder_->time_base = {1, sampleRate};
  if (av_channel_layout_copy(&encoder_->ch_layout, &track.layout.Get()) < 0) throw std::bad_alloc();
  if (avformat_alloc_output_context2(&muxer_, nullptr, encoding.muxer, nullptr) < 0 || muxer_ == nullptr)
    fail("FFmpeg has no " + std::string(encoding.muxer) + " muxer.");
  if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int status = avcodec_open2(encoder_.get(), codec, nullptr); status < 0)
    fail("its encoder refuses the track (" + track.layout.Name() + ", " + std::to_string(sampleRate) +
         " Hz): " + FfmpegErrorText(status) + ".");
  stream_ = avformat_new_stream(muxer_, nullptr);
  if (stream_ == nullptr || avcodec_parameters_from_context(stream_->codecpar, encoder_.get()) < 0)
    throw std::bad_alloc();
  stream_->time_base = encoder_->time_base;
  if (!track.language.empty()) av_dict_set(&stream_->metadata, "language", track.language.c_str(), 0);
  if (!track.title.empty()) {
    av_dict_set(&stream_->metadata, "title", track.title.c_str(), 0);
    av_dict_set(&muxer_->metadata, "title", track.title.c_str(), 0);
  }
  limit_ = Extension(path) == ".wav" ? MaxWavBytes : MaxAudioOutputBytes;
  spool_ = OpenSpool(path);
  constexpr int IoBufferBytes = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferBytes));
  io_ = buffer == nullptr ? nullptr
                          : avio_alloc_context(buffer, IoBufferBytes, 1, this, nullptr, &AudioSinkIo::Write, &AudioSinkIo::Seek);
  if (io_ == nullptr) {
    av_free(buffer);
    throw std::bad_alloc();
  }
  muxer_->pb = io_;
  if (const int status = avformat_write_header(muxer_, nullptr); status < 0)
    fail("its header cannot be made: " + FfmpegErrorText(status) + ".");
  if (swr_alloc_set_opts2(&converter_, track.layout.ForResampler(), encoder_->sample_fmt, sampleRate, track.layout.ForResampler(),
                          AV_SAMPLE_FMT_DBLP, sampleRate, 0, nullptr) < 0 ||
      swr_init(converter_) < 0)
    fail("its samples cannot be converted to " + std::string(av_get_sample_fmt_name(encoder_->sample_fmt)) + ".");
  const bool anySize = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || encoder_->frame_size <= 0;
  frameSize_ = anySize ? 4096 : encoder_->frame_size;
  pending_.assign(static_cast<std::size_t>(track.layout.Channels()), {});
}

AudioSink::~AudioSink() {
  if (spool_ >= 0) ::close(spool_);
  swr_free(&converter_);
  if (muxer_ != nullptr) {
    muxer_->pb = nullptr;
    avformat_free_context(muxer_);
  }
  if (io_ != nullptr) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

void AudioSink::Write(const PlanarSamples& samples, std::size_t offset, std::size_t count) {
  for (std::size_t c = 0; c < pending_.size(); ++c)
    pending_[c].insert(pending_[c].end(), samples[c].begin() + static_cast<std::ptrdiff_t>(offset),
                       samples[c].begin() + static_cast<std::ptrdiff_t>(offset + count));
  EncodeFrames(false);
}

void AudioSink::EncodeFrames(bool last) {
  std::size_t used = 0;
  const std::size_t available = pending_.front().size();
  while (available - used >= static_cast<std::size_t>(frameSize_) || (last && available > used)) {
    const int count = static_cast<int>(std::min<std::size_t>(available - used, static_cast<std::size_t>(frameSize_)));
    av_frame_unref(frame_.get());
    frame_->nb_samples = count;
    frame_->format = encoder_->sample_fmt;
    frame_->sample_rate = encoder_->sample_rate;
    if (av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout) < 0 || av_frame_get_buffer(frame_.get(), 0) < 0)
      throw std::bad_alloc();
    std::vector<const std::uint8_t*> planes(pending_.size());
    for (std::size_t c = 0; c < pending_.size(); ++c)
      planes[c] = reinterpret_cast<const std::uint8_t*>(pending_[c].data() + used);
    if (swr_convert(converter_, frame_->extended_data, count, planes.data(), count) != count)
      throw std::runtime_error(Quoted(path_) + " cannot be written: its samples cannot be converted.");
    frame_->pts = written_;
    written_ += count;
    used += static_cast<std::size_t>(count);
    if (const int status = avcodec_send_frame(encoder_.get(), frame_.get()); status < 0)
      throw std::runtime_error(Quoted(path_) + " cannot be encoded: " + FfmpegErrorText(status) + ".");
    Drain();
  }
  for (auto& channel : pending_) channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(used));
}

void AudioSink::Drain() {
  while (true) {
    const int received = avcodec_receive_packet(encoder_.get(), packet_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    if (received < 0) throw std::runtime_error(Quoted(path_) + " cannot be encoded: " + FfmpegErrorText(received) + ".");
    packet_->stream_index = stream_->index;
    av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
    const int status = av_interleaved_write_frame(muxer_, packet_.get());
    if (status < 0) {
      if (tooLarge_) throw std::runtime_error(TooLargeMessage());
      if (spoolError_ != 0)
        throw std::runtime_error(Quoted(path_) + " cannot be written: its temporary file beside it cannot take more: " +
                                 std::strerror(spoolError_) + ".");
      throw std::runtime_error(Quoted(path_) + " cannot be written: " + FfmpegErrorText(status) + ".");
    }
  }
}

void AudioSink::Finish() {
  EncodeFrames(true);
  avcodec_send_frame(encoder_.get(), nullptr);
  Drain();
  const int status = av_write_trailer(muxer_);
  avio_flush(io_);
  if (tooLarge_) throw std::runtime_error(TooLargeMessage());
  if (status < 0) throw std::runtime_error(Quoted(path_) + " cannot be written: " + FfmpegErrorText(status) + ".");
  OutputFile out(path_);
  std::vector<char> chunk(std::size_t{1} << 20);
  for (std::int64_t at = 0; at < size_;) {
    const ssize_t got = ::pread(spool_, chunk.data(), std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(size_ - at)),
                                static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error(Quoted(path_) + " cannot be written: its temporary file cannot be read back.");
    out.Write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    at += got;
  }
  out.Commit();
}

std::string AudioSink::TooLargeMessage() const {
  return Quoted(path_) + (limit_ == MaxWavBytes ? " would pass the 4 GiB a WAV file can hold; write .flac or .mka instead."
                                               : " would pass the 64 GiB a moved track may take.");
}

std::string AudioSink::Description() const {
  std::string text = avcodec_get_name(encoder_->codec_id);
  text += ", ";
  text += av_get_sample_fmt_name(encoder_->sample_fmt);
  // 24 bits held in 32 say so; other formats use all their bits.
  if (encoder_->bits_per_raw_sample > 0 && encoder_->bits_per_raw_sample < 8 * av_get_bytes_per_sample(encoder_->sample_fmt))
    text += " (" + std::to_string(encoder_->bits_per_raw_sample) + " bits)";
  return text;
}

}  // namespace cutweave::retime
