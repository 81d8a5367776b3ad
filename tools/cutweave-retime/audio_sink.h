// The moved track's encoder and container, chosen by the output's extension, written whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libswresample/swresample.h>
}

#include "tools/cutweave-retime/audio_source.h"
#include "tools/cutweave-retime/audio_track.h"
#include "tools/video/ffmpeg_handles.h"

namespace cutweave::retime {

// True for the names an audio track can be written to: .wav, .flac, .mka, .opus.
bool IsAudioFileName(const std::string& path);
// True for .opus, whose rate is always 48 kHz.
bool IsOpusFileName(const std::string& path);

// The most bytes a moved track may take in WAV, which cannot say more, and in the other formats.
inline constexpr std::int64_t MaxWavBytes = (std::int64_t{1} << 32) - 1;
inline constexpr std::int64_t MaxAudioOutputBytes = std::int64_t{64} << 30;

class AudioSink {
 public:
  // Prepares `path`, whose extension chooses the format: WAV with PCM in
  // the track's own sample format; FLAC, 16 or 24 bits; Matroska with FLAC
  // for integers of up to 24 bits, PCM otherwise; or Opus, always at 48 kHz.
  // `track` gives the layout, the language and the title; `sampleRate` the
  // output's rate. Throws std::runtime_error naming the file when that
  // cannot be written.
  AudioSink(const std::string& path, const AudioTrack& track, int sampleRate);
  ~AudioSink();
  AudioSink(const AudioSink&) = delete;
  AudioSink& operator=(const AudioSink&) = delete;

  // Encodes the next `count` samples of each channel from `samples`, from `offset` on.
  void Write(const PlanarSamples& samples, std::size_t offset, std::size_t count);

  // Encodes what is left, closes the container and writes the file.
  void Finish();

  // How the output holds its samples, for the summary: "FLAC, s16".
  std::string Description() const;

 private:
  void EncodeFrames(bool last);
  std::string TooLargeMessage() const;
  void Drain();

  std::string path_;
  video::CodecContextHandle encoder_;
  AVFormatContext* muxer_ = nullptr;
  AVStream* stream_ = nullptr;
  AVIOContext* io_ = nullptr;
  SwrContext* converter_ = nullptr;   // planar doubles to the encoder's format
  video::FrameHandle frame_;
  video::PacketHandle packet_;
  PlanarSamples pending_;             // samples waiting for a whole frame
  std::int64_t written_ = 0;          // samples sent to the encoder
  int frameSize_ = 0;
  // The container as it is written, in an unnamed file beside OUT (muxers
  // go back to fill in their headers), copied to OUT by the one writer
  // once whole.
  int spool_ = -1;
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
  std::int64_t limit_ = MaxAudioOutputBytes;
  bool tooLarge_ = false;
  int spoolError_ = 0;
  friend struct AudioSinkIo;
};

}  // namespace cutweave::retime
