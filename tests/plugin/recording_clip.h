// A source clip that records the parity and audio requests it gets and answers them recognisably.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/plugin_interface.h"

namespace cutweave::testing {

// Serves the frames of `pictures`, with stereo 16-bit audio whose byte k of
// a request starting at sample s is (s + k) mod 256, and top-field-first
// parity for every frame number divisible by 3.
class RecordingClip final : public IClip {
 public:
  struct AudioRequest {
    std::int64_t start;
    std::int64_t count;
    friend bool operator==(const AudioRequest&, const AudioRequest&) = default;
  };

  explicit RecordingClip(PClip pictures) : source_(std::move(pictures)), vi_(source_->GetVideoInfo()) {
    vi_.audio_samples_per_second = 48000;
    vi_.sample_type = VideoInfo::SAMPLE_INT16;
    vi_.nchannels = 2;
    vi_.num_audio_samples = 4'800'000;
  }

  static bool ParityOf(int n) { return n % 3 == 0; }

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override { return source_->GetFrame(n, env); }
  bool GetParity(int n) override {
    parityRequests.push_back(n);
    return ParityOf(n);
  }
  void GetAudio(void* buf, std::int64_t start, std::int64_t count, IScriptEnvironment*) override {
    audioRequests.push_back({start, count});
    auto* bytes = static_cast<BYTE*>(buf);
    for (std::int64_t k = 0; k < count * vi_.BytesPerAudioSample(); ++k) bytes[k] = static_cast<BYTE>((start + k) & 0xFF);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

  std::vector<int> parityRequests;
  std::vector<AudioRequest> audioRequests;

 private:
  PClip source_;
  VideoInfo vi_;
};

}  // namespace cutweave::testing
