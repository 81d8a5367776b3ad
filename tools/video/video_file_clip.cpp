// The source clip over a video file: numbering, clamping, caching and conversion around the frame decoder.
#include "tools/video/video_file_clip.h"

#include <climits>
#include <mutex>
#include <utility>

#include "host/live_counts.h"
#include "tools/video/file_warnings.h"
#include "tools/video/frame_converter.h"
#include "tools/video/frame_decoder.h"
#include "tools/video/packet_index.h"
#include "tools/video/recent_frames.h"
#include "tools/video/video_input.h"

extern "C" {
#include <libavutil/log.h>
}

namespace cutweave::video {
namespace {

// The comparison clip asks for up to four frames of a scene from each file,
// and the same frame again for scenes shorter than four frames.
constexpr std::size_t kRecentFrames = 16;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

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

VideoInfo InfoOf(const VideoInput& input, const PacketIndex& index, const std::optional<FrameSize>& fitTo) {
  const AVCodecParameters& parameters = *input.Stream().codecpar;
  VideoInfo vi;
  // YV12 chroma covers pixel pairs, so an odd last row or column is dropped.
  vi.width = (fitTo ? fitTo->width : parameters.width) & ~1;
  vi.height = (fitTo ? fitTo->height : parameters.height) & ~1;
  if (parameters.width <= 0 || parameters.height <= 0) {
    // FFmpeg fills in the size from the first picture it decodes while probing.
    throw VideoFileError("no picture of " + Quoted(input.Path()) + " decodes: its stream gives no picture size");
  }
  if (vi.width < 2 || vi.height < 2) {
    throw VideoFileError("the pictures of " + Quoted(input.Path()) + " cannot be made " + std::to_string(vi.width) +
                         " x " + std::to_string(vi.height) + " YV12 frames: both sides need 2 pixels at least");
  }
  vi.pixel_type = VideoInfo::CS_YV12;
  vi.num_frames = index.FrameCount();
  SetFrameRate(input.Stream(), vi);
  SetFieldOrder(parameters, vi);
  return vi;
}

class VideoFileClip final : public IClip {
 public:
  VideoFileClip(const std::string& path, const VideoFileOptions& options)
      : warnings(path, options.warn),
        input(path, options.stream),
        index(input.ScanPackets()),
        decoder(input, index, warnings, options.decoderThreads),
        vi(InfoOf(input, index, options.fitTo)),
        converter(vi, path) {
    if (index.FrameCount() == 0) throw VideoFileError(Quoted(path) + " has no video frames");
    WarnOfDamage();
    if (index.VariableFrameRate()) {
      warnings.Warn("variable frame rate; frame numbers count the stored frames in order, not time");
    }
    // A file that decodes nothing fails now, before any work is built on it.
    recent.Keep(0, Decoded(0));
  }

  PVideoFrame GetFrame(int n, IScriptEnvironment*) override {
    const std::lock_guard lock(busy);
    const int frame = Inside(n);
    if (PVideoFrame kept = recent.Find(frame)) return kept;
    PVideoFrame made = Decoded(frame);
    recent.Keep(frame, made);
    return made;
  }

  bool GetParity(int) override { return vi.IsTFF(); }
  void GetAudio(void*, std::int64_t, std::int64_t, IScriptEnvironment*) override {}  // no audio: vi says so
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi; }

 private:
  // The plug-in passes any number it computes; one outside the file gets the
  // nearest frame, and the first such request a warning.
  int Inside(int n) {
    if (n >= 0 && n < vi.num_frames) return n;
    if (!warnedOutside) {
      warnedOutside = true;
      warnings.Warn("frame " + std::to_string(n) + " was asked for, but the file has frames 0 to " +
                    std::to_string(vi.num_frames - 1) + "; this and any later request outside gets the nearest frame");
    }
    return n < 0 ? 0 : vi.num_frames - 1;
  }

  void WarnOfDamage() const {
    int damaged = 0;
    int first = -1;
    for (int p = 0; p < index.PacketCount(); ++p) {
      if (!index.Packet(p).damaged) continue;
      if (damaged++ == 0) first = p;
    }
    if (damaged == 0) return;
    const std::optional<int> frame = index.FrameOfPacket(first);
    warnings.Warn(std::to_string(damaged) + (damaged == 1 ? " damaged packet" : " damaged packets") +
                  (frame ? ", the first at frame " + std::to_string(*frame) : std::string()) +
                  "; the decoder conceals what it can and skips what it cannot read");
  }

  PVideoFrame Decoded(int n) {
    const std::optional<DecodedFrame> decoded = decoder.Decode(n);
    if (!decoded) {
      const std::string& reason = decoder.LatestFailure();
      throw VideoFileError("no picture of " + Quoted(input.Path()) + " decodes: " +
                           (reason.empty() ? "the decoder gives none from its " + std::to_string(index.PacketCount()) +
                                                 " packets"
                                           : reason));
    }
    if (decoded->frame != n) {
      warnings.WarnLimited(missingWarnings, kMissingWarnings,
                           "frame " + std::to_string(n) + " gives no picture; frame " +
                               std::to_string(decoded->frame) + " stands in for it");
    }
    return converter.Convert(*decoded->picture);
  }

  static constexpr int kMissingWarnings = 5;

  FileWarnings warnings;
  VideoInput input;
  PacketIndex index;
  FrameDecoder decoder;
  VideoInfo vi;
  FrameConverter converter;
  RecentFrames recent{kRecentFrames};
  std::mutex busy;  // requests may come from several threads; the decoder serves one at a time
  bool warnedOutside = false;
  int missingWarnings = 0;
  LiveClipCounter counted;
};

}  // namespace

bool VideoFilesSupported() { return true; }

PClip OpenVideoFileClip(const std::string& path, const VideoFileOptions& options) {
  // FFmpeg's own log would repeat, in its words, what the warnings say.
  av_log_set_level(AV_LOG_FATAL);
  return PClip(new VideoFileClip(path, options));
}

}  // namespace cutweave::video
