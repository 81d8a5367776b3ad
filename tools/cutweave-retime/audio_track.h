// An audio track's properties, as read from its file and written to the moved one.
#pragma once

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <string>

namespace cutweave::retime {

// A channel layout that owns its copy (a custom order holds an allocated map).
class ChannelLayout {
 public:
  ChannelLayout() = default;
  explicit ChannelLayout(const AVChannelLayout& layout) { av_channel_layout_copy(&layout_, &layout); }
  ChannelLayout(const ChannelLayout& other) : ChannelLayout(other.layout_) {}
  ChannelLayout& operator=(const ChannelLayout& other) {
    if (this != &other) av_channel_layout_copy(&layout_, &other.layout_);
    return *this;
  }
  ~ChannelLayout() { av_channel_layout_uninit(&layout_); }

  const AVChannelLayout& Get() const { return layout_; }
  // For swr_alloc_set_opts2, which only reads the layouts it is given but takes them unqualified.
  AVChannelLayout* ForResampler() const { return const_cast<AVChannelLayout*>(&layout_); }
  int Channels() const { return layout_.nb_channels; }
  // FFmpeg's name for it: "stereo", "5.1(side)", "3 channels".
  std::string Name() const {
    char name[128] = {};
    av_channel_layout_describe(&layout_, name, sizeof name);
    return name;
  }

 private:
  AVChannelLayout layout_{};
};

struct AudioTrack {
  int sampleRate = 0;
  AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;  // as the decoder gives it
  int bitsPerRawSample = 0;                          // 0: all the format's bits
  ChannelLayout layout;
  std::string language;  // empty when the file names none
  std::string title;
};

}  // namespace cutweave::retime
