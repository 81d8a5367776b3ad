// The test-pattern source clip and the reading of its frame stamps.
#include "host/pattern_clip.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "host/live_counts.h"
#include "host/pattern_picture.h"
#include "host/video_frames.h"

namespace cutweave {
namespace {

// Four bytes of frame number, then one of clip id. Stamp and ReadFrameStamp both rely on this
// layout, so they must change together.
constexpr std::size_t kStampBytes = 5;

class PatternClip final : public IClip {
 public:
  PatternClip(const VideoInfo& format, int clipId) : vi_(format), id_(clipId) {}

  PVideoFrame GetFrame(int n, IScriptEnvironment*) override {
    PVideoFrame frame = MakeVideoFrame(vi_);
    PaintPatternPicture(frame, vi_, id_, n);
    // Stamping comes last because the painted background covers row 0 and would overwrite the
    // stamp.
    Stamp(frame, n);
    return frame;
  }
  bool GetParity(int) override { return false; }
  void GetAudio(void*, std::int64_t, std::int64_t, IScriptEnvironment*) override {}  // no audio: nothing to write
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  void Stamp(const PVideoFrame& frame, int n) const {
    // Unsigned, so that the shifts are plain bit moves for negative numbers too: -2 becomes
    // 0xFFFFFFFE, stored as FE FF FF FF.
    const auto number = static_cast<std::uint32_t>(n);
    const BYTE stamp[kStampBytes] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                                     static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24),
                                     static_cast<BYTE>(id_)};
    // A short row cuts the stamp off at its end: with 4 bytes the number fits and the id is lost.
    const auto room = static_cast<std::size_t>(frame->GetRowSize());
    // GetWritePtr gives null for a shared frame, so the stamp must be written while GetFrame holds
    // the sole reference.
    std::memcpy(frame->GetWritePtr(), stamp, room < kStampBytes ? room : kStampBytes);
  }

  const VideoInfo vi_;
  const int id_;
  LiveClipCounter counter_;
};

}  // namespace

PClip MakePatternClip(const PatternFormat& format, int id) {
  VideoInfo vi;
  vi.width = format.width;
  vi.height = format.height;
  vi.pixel_type = format.pixel_type;
  vi.fps_numerator = format.fps_numerator;
  vi.fps_denominator = format.fps_denominator;
  vi.num_frames = format.num_frames;
  if (auto problem = FrameFormatProblem(vi, FRAME_ALIGN); !problem.empty()) throw std::invalid_argument(problem);
  if (format.fps_numerator == 0 || format.fps_denominator == 0)
    throw std::invalid_argument("A frame rate of " + std::to_string(format.fps_numerator) + "/" +
                                std::to_string(format.fps_denominator) + " has a zero term.");
  if (format.num_frames < 0)
    throw std::invalid_argument("A frame count of " + std::to_string(format.num_frames) + " is negative.");
  // The id has one byte in the stamp: 256 would be stored as 0, which means no pattern clip.
  if (id < 1 || id > kMaxPatternId)
    throw std::invalid_argument("A pattern clip id of " + std::to_string(id) + " lies outside 1 to 255.");
  return PClip(new PatternClip(vi, id));
}

std::optional<FrameStamp> ReadFrameStamp(std::span<const BYTE> firstRow) {
  if (firstRow.size() < kStampBytes) return std::nullopt;
  // Each byte is widened before its shift; promoted to int instead, a top byte of 128 or more
  // would reach the sign bit.
  const std::uint32_t number = std::uint32_t{firstRow[0]} | std::uint32_t{firstRow[1]} << 8 |
                               std::uint32_t{firstRow[2]} << 16 | std::uint32_t{firstRow[3]} << 24;
  return FrameStamp{static_cast<std::int32_t>(number), firstRow[4]};
}

}  // namespace cutweave
