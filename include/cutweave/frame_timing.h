// When each frame of a clip is shown: a constant rate, rate ranges, or one timestamp per frame, all exact.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace cutweave {

// A length of time in seconds as an exact fraction, kept in lowest terms
// with a positive denominator.
struct ExactSeconds {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;

  friend bool operator==(const ExactSeconds&, const ExactSeconds&) = default;
};

// A frame rate, timestamp or duration that cannot be used; the message is a
// sentence naming the value or file at fault.
class TimingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// numerator / denominator seconds in lowest terms. Throws TimingError for a
// zero denominator.
ExactSeconds MakeSeconds(std::int64_t numerator, std::int64_t denominator);

// The times of a clip's frames. Frame n starts at Start(n); the list's bound
// n of a scene is that frame's start, and a total T is the end of frame T - 1.
class FrameTiming {
 public:
  // Every frame lasts 1 / rate seconds: rate = numerator / denominator frames a second.
  static FrameTiming ConstantRate(std::int64_t numerator, std::int64_t denominator);

  // Frames shown at `defaultRate` except where a range gives its own rate,
  // as a Matroska v1 timestamp file describes them. Ranges hold inclusive
  // frame numbers and must not overlap; they are taken in frame order.
  struct RateRange {
    std::int64_t firstFrame = 0;
    std::int64_t lastFrame = 0;
    ExactSeconds frameDuration;
  };
  static FrameTiming Ranges(ExactSeconds defaultFrameDuration, std::vector<RateRange> ranges);

  // Frame k starts at ticks[k] x tick seconds, as a Matroska v2 timestamp
  // file or a container's timestamps give them. The last frame lasts as long
  // as the one before it. At least two timestamps are needed.
  static FrameTiming Timestamps(std::vector<std::int64_t> ticks, ExactSeconds tick);

  // The start of frame n relative to frame 0, exact. Throws TimingError for
  // a frame that timestamps do not cover (beyond the end of the last frame,
  // or before frame 0), naming `source`.
  ExactSeconds Start(std::int64_t frame, const std::string& source) const;

  // The clip's own frame duration: its constant rate's, a v1 file's default
  // one, or for timestamps the mean over the frames they cover.
  ExactSeconds NominalFrameDuration() const { return nominal_; }

  // How many frame starts timestamps cover (their count + 1: the end of the
  // last frame counts); -1 for a rate, which covers every frame.
  std::int64_t CoveredBounds() const;

 private:
  // From `firstFrame` on, each frame lasts `frameDuration`; the segment's
  // first frame starts at `start`.
  struct Segment {
    std::int64_t firstFrame = 0;
    ExactSeconds start;
    ExactSeconds frameDuration;
  };

  FrameTiming() = default;

  ExactSeconds nominal_;
  std::vector<Segment> segments_;    // rates: in frame order, the last one open-ended
  std::vector<std::int64_t> ticks_;  // timestamps: one per frame, then the end of the last
  ExactSeconds tick_;
};

// round(time / unit), halves rounded up, as a 32-bit frame count of the unit.
// Throws TimingError when it does not fit 32 bits, naming `source`.
std::int32_t InUnits(const ExactSeconds& time, const ExactSeconds& unit, const std::string& source);

// A rate "N", "N/D" or a decimal "N.DDD" (up to nine decimals) of positive
// value, as frames per second; nothing for any other text.
bool ParseRate(const std::string& text, std::int64_t& numerator, std::int64_t& denominator);

}  // namespace cutweave
