// The source clip over a video file: clamping, caching and conversion around the video reader.
#include "tools/video/video_file_clip.h"

#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "support/quoting.h"
#include "host/live_counts.h"
#include "tools/video/frame_converter.h"
#include "tools/video/frames_ahead.h"
#include "tools/video/recent_frames.h"
#include "tools/video/video_reader.h"

extern "C" {
#include <libavutil/log.h>
}

namespace cutweave::video {
namespace {

// The comparison clip asks for up to four frames of a scene from each file,
// and the same frame again for scenes shorter than four frames.
constexpr std::size_t KeptFrames = 16;

// The stream's frame rate as a fraction of unsigned 32-bit terms: the average
// rate (right for variable rates too), else the container's base rate, else 25.
void SetFrameRate(const AVStream& stream, VideoInfo& vi) {
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
  int num = 0;
  int den = 0;
  av_reduce(&num, &den, rate.num, rate.den, INT_MAX);
  vi.fps_numerator = static_cast<unsigned>(num);
  vi.fps_denominator = static_cast<unsigned>(den);
}

void SetFieldOrder(const AVCodecParameters& parameters, VideoInfo& vi) {
  if (parameters.field_order == AV_FIELD_TT || parameters.field_order == AV_FIELD_TB) {
    vi.image_type = VideoInfo::IT_TFF;
  } else if (parameters.field_order == AV_FIELD_BB || parameters.field_order == AV_FIELD_BT) {
    vi.image_type = VideoInfo::IT_BFF;
  }
}

VideoInfo InfoOf(const VideoReader& reader, const std::optional<FrameSize>& fitTo) {
  const AVCodecParameters& parameters = *reader.Stream().codecpar;
  VideoInfo vi;
  // YV12 chroma covers pixel pairs, so an odd last row or column is dropped.
  vi.width = (fitTo ? fitTo->width : parameters.width) & ~1;
  vi.height = (fitTo ? fitTo->height : parameters.height) & ~1;
  if (parameters.width <= 0 || parameters.height <= 0) {
    // FFmpeg fills in the size from the first picture it decodes while probing.
    throw VideoFileError("no picture of " + Quoted(reader.Path()) + " decodes: its stream gives no picture size");
  }
  if (vi.width < 2 || vi.height < 2) {
    throw VideoFileError("the pictures of " + Quoted(reader.Path()) + " cannot be made " + std::to_string(vi.width) +
                         " x " + std::to_string(vi.height) + " YV12 frames: both sides need 2 pixels at least");
  }
  vi.pixel_type = VideoInfo::CS_YV12;
  vi.num_frames = reader.FrameCount();
  SetFrameRate(reader.Stream(), vi);
  SetFieldOrder(parameters, vi);
  return vi;
}

class VideoFileClip final : public IClip {
 public:
  VideoFileClip(const std::string& path, const VideoFileOptions& options)
      : reader_(path, options.stream, options.warn, options.decoderThreads, options.variableRateNote),
        vi_(InfoOf(reader_, options.fitTo)),
        converter_(vi_, path) {
    if (reader_.FrameCount() == 0) throw VideoFileError(Quoted(path) + " has no video frames");
    // A file that decodes nothing fails now, before any work is built on it.
    recent_.Keep(0, Decoded(0));
  }

  PVideoFrame GetFrame(int n, IScriptEnvironment*) override {
    int frame = 0;
    {
      const std::lock_guard lock(busy_);
      frame = Inside(n);
      if (PVideoFrame kept = recent_.Find(frame)) return kept;
    }
    if (ahead_) {
      if (std::optional<PVideoFrame> decoded = ahead_->Take(frame)) return *decoded;
    }
    return Served(frame);
  }

  // Decodes `frames` (numbers as GetFrame takes them) ahead of their requests, in that order.
  void DecodeAhead(std::vector<int> frames) {
    ahead_.reset();
    {
      const std::lock_guard lock(busy_);
      for (int& frame : frames) frame = Inside(frame);
    }
    ahead_ = std::make_unique<FramesAhead>(std::move(frames), [this](int frame, int then) { return Served(frame, then); });
  }

  bool GetParity(int) override { return vi_.IsTFF(); }
  void GetAudio(void*, std::int64_t, std::int64_t, IScriptEnvironment*) override {}  // no audio: vi says so
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

  PixelAspect Aspect() const {
    AVRational ratio = reader_.Stream().sample_aspect_ratio;
    if (ratio.num <= 0 || ratio.den <= 0) ratio = reader_.Stream().codecpar->sample_aspect_ratio;
    if (ratio.num <= 0 || ratio.den <= 0) return {};
    return {ratio.num, ratio.den};
  }

  std::optional<FrameTimestamps> Timestamps() const {
    const PacketIndex& index = reader_.Index();
    if (!index.NumbersByTimestamp()) return std::nullopt;
    const AVRational base = reader_.Stream().time_base;
    return FrameTimestamps{index.FramePts(), base.num, base.den, index.VariableFrameRate()};
  }

 private:
  // Frame `frame` (within the file) from the recent frames or decoded, one
  // thread at a time; `then`, when known, is the frame asked for next.
  PVideoFrame Served(int frame, std::optional<int> then = std::nullopt) {
    const std::lock_guard lock(busy_);
    if (PVideoFrame kept = recent_.Find(frame)) return kept;
    PVideoFrame made = Decoded(frame, then);
    recent_.Keep(frame, made);
    return made;
  }

  // The plug-in passes any number it computes; one outside the file gets the
  // nearest frame, and the first such request a warning.
  int Inside(int n) {
    if (n >= 0 && n < vi_.num_frames) return n;
    if (!warnedOutside_) {
      warnedOutside_ = true;
      reader_.Warnings().Warn("frame " + std::to_string(n) + " was asked for, but the file has frames 0 to " +
                              std::to_string(vi_.num_frames - 1) +
                              "; this and any later request outside gets the nearest frame");
    }
    return n < 0 ? 0 : vi_.num_frames - 1;
  }

  PVideoFrame Decoded(int n, std::optional<int> then = std::nullopt) {
    const std::optional<DecodedFrame> decoded = reader_.FrameAt(n, then);
    if (!decoded) {
      const std::string& reason = reader_.LatestFailure();
      const std::string packets = std::to_string(reader_.Index().PacketCount());
      throw VideoFileError("no picture of " + Quoted(reader_.Path()) + " decodes: " +
                           (reason.empty() ? "the decoder gives none from its " + packets + " packets" : reason));
    }
    if (decoded->frame != n) {
      reader_.Warnings().WarnLimited(missingWarnings_, MissingWarnings,
                                     "frame " + std::to_string(n) + " gives no picture; frame " +
                                         std::to_string(decoded->frame) + " stands in for it");
    }
    return converter_.Convert(*decoded->picture);
  }

  static constexpr int MissingWarnings = 5;

  VideoReader reader_;
  VideoInfo vi_;
  FrameConverter converter_;
  RecentFrames recent_{KeptFrames};
  std::mutex busy_;  // requests may come from several threads; the decoder serves one at a time
  bool warnedOutside_ = false;
  int missingWarnings_ = 0;
  LiveClipCounter counted_;
  std::unique_ptr<FramesAhead> ahead_;  // last, so that its thread stops before the rest goes
};

}  // namespace

PixelAspect PixelAspectOf(const PClip& clip) {
  const auto* file = dynamic_cast<const VideoFileClip*>(clip.operator->());
  return file == nullptr ? PixelAspect{} : file->Aspect();
}

void DecodeAhead(const PClip& clip, std::vector<int> frames) {
  if (auto* file = dynamic_cast<VideoFileClip*>(clip.operator->())) file->DecodeAhead(std::move(frames));
}

std::optional<FrameTimestamps> TimestampsOf(const PClip& clip) {
  const auto* file = dynamic_cast<const VideoFileClip*>(clip.operator->());
  return file != nullptr ? file->Timestamps() : std::nullopt;
}

PClip OpenVideoFileClip(const std::string& path, const VideoFileOptions& options) {
  // FFmpeg's own log would repeat, in its words, what the warnings say.
  av_log_set_level(AV_LOG_FATAL);
  return PClip(new VideoFileClip(path, options));
}

}  // namespace cutweave::video
