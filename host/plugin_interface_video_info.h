// The plug-in interface's description of a clip: frame size, rate, colour
// format, audio format and field order.
#pragma once

#include <cstdint>

namespace cutweave {
struct InterfaceLayout;
}  // namespace cutweave

// Frame size, rate, colour format, audio format and field order of a clip.
// A plain struct of the same 48 bytes on every target.
struct VideoInfo {
  int width = 0;
  int height = 0;
  unsigned fps_numerator = 0;
  unsigned fps_denominator = 1;
  int num_frames = 0;

  // Colour format bits of `pixel_type`, read as int (CS_YV12 is negative);
  // a format is tested by its whole mask.
  enum : int {
    CS_BGR = 1 << 28,
    CS_YUV = 1 << 29,
    CS_INTERLEAVED = 1 << 30,
    CS_PLANAR = static_cast<int>(0x80000000u),  // bit 31
    CS_UNKNOWN = 0,
    CS_BGR24 = 1 << 0 | CS_BGR | CS_INTERLEAVED,
    CS_BGR32 = 1 << 1 | CS_BGR | CS_INTERLEAVED,
    CS_YUY2 = 1 << 2 | CS_YUV | CS_INTERLEAVED,
    CS_YV12 = 1 << 3 | CS_YUV | CS_PLANAR,  // 0xA0000008
    CS_I420 = 1 << 4 | CS_YUV | CS_PLANAR,  // 0xA0000010
    CS_IYUV = CS_I420,
  };
  int pixel_type = CS_UNKNOWN;

  // Audio sample formats of `sample_type`.
  enum : int {
    SAMPLE_INT8 = 1 << 0,
    SAMPLE_INT16 = 1 << 1,
    SAMPLE_INT24 = 1 << 2,
    SAMPLE_INT32 = 1 << 3,
    SAMPLE_FLOAT = 1 << 4,
  };
  int audio_samples_per_second = 0;  // 0 means no audio
  int sample_type = 0;
  std::int64_t num_audio_samples = 0;
  int nchannels = 0;

  // Field bits of `image_type`.
  enum : int { IT_BFF = 1 << 0, IT_TFF = 1 << 1, IT_FIELDBASED = 1 << 2 };
  int image_type = 0;

  bool HasVideo() const { return width != 0; }
  bool HasAudio() const { return audio_samples_per_second != 0; }
  bool IsColorSpace(int c) const { return (pixel_type & c) == c; }
  bool IsRGB() const { return (pixel_type & CS_BGR) != 0; }
  bool IsRGB24() const { return IsColorSpace(CS_BGR24); }
  bool IsRGB32() const { return IsColorSpace(CS_BGR32); }
  bool IsYUV() const { return (pixel_type & CS_YUV) != 0; }
  bool IsYUY2() const { return IsColorSpace(CS_YUY2); }
  // True for YV12 and for I420: both share the planar 4:2:0 layout.
  bool IsYV12() const { return IsColorSpace(CS_YV12) || IsColorSpace(CS_I420); }
  bool IsPlanar() const { return (pixel_type & CS_PLANAR) != 0; }
  bool IsFieldBased() const { return (image_type & IT_FIELDBASED) != 0; }
  bool IsBFF() const { return (image_type & IT_BFF) != 0; }
  bool IsTFF() const { return (image_type & IT_TFF) != 0; }

  // Bytes of one audio sample of one channel (0 for an unknown format).
  int BytesPerChannelSample() const {
    switch (sample_type) {
      case SAMPLE_INT8: return 1;
      case SAMPLE_INT16: return 2;
      case SAMPLE_INT24: return 3;
      case SAMPLE_INT32:
      case SAMPLE_FLOAT: return 4;
      default: return 0;
    }
  }
  // Bytes of one audio sample over all channels.
  int BytesPerAudioSample() const { return nchannels * BytesPerChannelSample(); }
};
