// The samples of one audio track, decoded as they are asked for, in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libswresample/swresample.h>
}

#include "tools/cutweave-retime/audio_track.h"
#include "tools/video/ffmpeg_handles.h"

namespace cutweave::retime {

// Planar samples, one vector a channel.
using PlanarSamples = std::vector<std::vector<double>>;

class AudioSource {
 public:
  // Opens the file's audio stream number `stream` (counted over all its
  // streams, as ffprobe lists them), or its main audio stream. Throws
  // std::runtime_error naming the file when it cannot be opened or decoded,
  // or holds no such audio stream.
  AudioSource(const std::string& path, std::optional<int> stream);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  const AudioTrack& Track() const { return track_; }

  // `count` samples from sample `start` of the video's timeline into
  // `out`: counted from the track's first decoded sample, less how late the
  // audio stream starts after the file's video stream, if it has one; zeros
  // before the track and after its end. Samples before the last Release() are gone.
  void Read(std::int64_t start, std::int64_t count, PlanarSamples& out);

  // Forgets the samples before `position`: no later Read() asks for them.
  void Release(std::int64_t position);

  // How long the track lasts by its file's own account, in seconds, when it gives one.
  std::optional<double> Duration() const;

  // How many samples the audio starts after the file's video (0 with no video).
  std::int64_t StartAfterVideo() const { return offset_; }

 private:
  std::int64_t Decoded() const { return bufferStart_ + Buffered(); }
  std::int64_t Buffered() const { return static_cast<std::int64_t>(buffer_.front().size()) - bufferOffset_; }
  bool DecodeMore();
  void Append(const AVFrame& frame);

  std::string path_;
  video::InputFormatHandle format_;
  video::CodecContextHandle decoder_;
  video::PacketHandle packet_;
  video::FrameHandle frame_;
  SwrContext* converter_ = nullptr;  // the decoder's samples to planar doubles
  int streamIndex_ = -1;
  AudioTrack track_;
  PlanarSamples buffer_;             // decoded samples from bufferStart_ - bufferOffset_ on
  std::int64_t bufferStart_ = 0;     // the track's sample at buffer_[c][bufferOffset_]
  std::int64_t bufferOffset_ = 0;    // released samples still at the vectors' front
  std::int64_t offset_ = 0;        // the timeline's sample of the first decoded sample
  bool flushing_ = false;
  bool ended_ = false;
};

}  // namespace cutweave::retime
