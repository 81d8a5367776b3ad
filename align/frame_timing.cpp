// Exact frame times: fractions of seconds summed and scaled in 128-bit arithmetic, checked at every step.
#include "cutweave/frame_timing.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "align/int128.h"

namespace cutweave {
namespace {

using Wide = WideInteger;

constexpr Wide kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr Wide kInt64Min = std::numeric_limits<std::int64_t>::min();

Wide Gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

// numerator / denominator in lowest terms; both terms of a time come from
// 64-bit products and sums, so reduced they must fit 64 bits again.
ExactSeconds Reduced(Wide numerator, Wide denominator) {
  if (denominator == 0) throw TimingError("A frame duration or rate has a zero term.");
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  const Wide divisor = Gcd(numerator, denominator);
  if (divisor > 1) numerator /= divisor, denominator /= divisor;
  if (numerator > kInt64Max || numerator < kInt64Min || denominator > kInt64Max)
    throw TimingError("A frame time is too long or too finely divided to be kept exactly.");
  return {static_cast<std::int64_t>(numerator), static_cast<std::int64_t>(denominator)};
}

// a + b x count, exact. Each term's product of two 64-bit values fits 128
// bits; their sum could not, so the product of the denominators is reduced first.
ExactSeconds AddTimes(const ExactSeconds& a, const ExactSeconds& b, std::int64_t count) {
  const Wide divisor = Gcd(a.denominator, b.denominator);
  const Wide bDenominator = b.denominator / divisor;
  const Wide scaledB = Wide{b.numerator} * count;
  // |a.numerator x bDenominator| and |scaledB x (a.denominator / divisor)|
  // each stay below 2^126, so their sum fits.
  const Wide aPart = Wide{a.numerator} * bDenominator;
  const Wide aDenominator = a.denominator / divisor;
  const Wide denominator = Wide{a.denominator} * bDenominator;
  // scaledB x aDenominator may exceed 128 bits only for times past 2^63 s.
  const Wide limit = WideIntegerMax / 4;
  if (aDenominator != 0 && (scaledB > limit / aDenominator || scaledB < -limit / aDenominator))
    throw TimingError("A frame time is too long to be kept exactly.");
  return Reduced(aPart + scaledB * aDenominator, denominator);
}

bool ParseDigits(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && text.front() != '-' && text.front() != '+';
}

}  // namespace

ExactSeconds MakeSeconds(std::int64_t numerator, std::int64_t denominator) { return Reduced(numerator, denominator); }

FrameTiming FrameTiming::ConstantRate(std::int64_t numerator, std::int64_t denominator) {
  if (numerator <= 0 || denominator <= 0)
    throw TimingError("The frame rate " + std::to_string(numerator) + "/" + std::to_string(denominator) +
                      " is not a positive fraction.");
  FrameTiming timing;
  timing.nominal_ = MakeSeconds(denominator, numerator);
  timing.segments_.push_back({0, ExactSeconds{}, timing.nominal_});
  return timing;
}

FrameTiming FrameTiming::Ranges(ExactSeconds defaultFrameDuration, std::vector<RateRange> ranges) {
  FrameTiming timing;
  timing.nominal_ = defaultFrameDuration;
  timing.segments_.push_back({0, ExactSeconds{}, defaultFrameDuration});
  for (const RateRange& range : ranges) {
    Segment& last = timing.segments_.back();
    if (range.firstFrame < last.firstFrame || range.lastFrame < range.firstFrame || range.firstFrame < 0 ||
        range.lastFrame == std::numeric_limits<std::int64_t>::max())
      throw TimingError("The rate range " + std::to_string(range.firstFrame) + "," + std::to_string(range.lastFrame) +
                        " is empty, reaches past the largest frame number or overlaps the range before it.");
    const ExactSeconds start = AddTimes(last.start, last.frameDuration, range.firstFrame - last.firstFrame);
    if (range.firstFrame == last.firstFrame) {
      last = {range.firstFrame, start, range.frameDuration};
    } else {
      timing.segments_.push_back({range.firstFrame, start, range.frameDuration});
    }
    const ExactSeconds after =
        AddTimes(start, range.frameDuration, range.lastFrame - range.firstFrame + 1);
    timing.segments_.push_back({range.lastFrame + 1, after, defaultFrameDuration});
  }
  return timing;
}

FrameTiming FrameTiming::Timestamps(std::vector<std::int64_t> ticks, ExactSeconds tick) {
  if (ticks.size() < 2) throw TimingError("Timestamps of fewer than two frames give no frame duration.");
  FrameTiming timing;
  // The last frame lasts as long as the one before it; computed in 128 bits
  // so that hostile timestamps far apart cannot overflow.
  const Wide last = Wide{ticks.back()} * 2 - ticks[ticks.size() - 2];
  if (last > kInt64Max || last < kInt64Min) throw TimingError("The timestamps lie too far apart to be kept exactly.");
  const Wide span = Wide{ticks.back()} - ticks.front();
  timing.nominal_ = Reduced(span * tick.numerator, Wide{tick.denominator} * static_cast<Wide>(ticks.size() - 1));
  ticks.push_back(static_cast<std::int64_t>(last));
  timing.ticks_ = std::move(ticks);
  timing.tick_ = tick;
  return timing;
}

std::int64_t FrameTiming::CoveredBounds() const {
  return ticks_.empty() ? -1 : static_cast<std::int64_t>(ticks_.size());
}

ExactSeconds FrameTiming::Start(std::int64_t frame, const std::string& source) const {
  if (!ticks_.empty()) {
    if (frame < 0 || frame >= static_cast<std::int64_t>(ticks_.size()))
      throw TimingError("The timestamps of " + source + " cover frames 0 to " + std::to_string(ticks_.size() - 2) +
                        ", but its scene list names frame " + std::to_string(frame) + ".");
    const Wide offset = Wide{ticks_[static_cast<std::size_t>(frame)]} - ticks_.front();
    return Reduced(offset * tick_.numerator, tick_.denominator);
  }
  // The segment that holds the frame: the last one starting at or before it,
  // or the first, whose rate also runs back before frame 0.
  auto segment = std::upper_bound(segments_.begin(), segments_.end(), frame,
                                  [](std::int64_t n, const Segment& s) { return n < s.firstFrame; });
  if (segment != segments_.begin()) --segment;
  const Wide count = Wide{frame} - segment->firstFrame;
  if (count > kInt64Max || count < kInt64Min) throw TimingError("The frame " + std::to_string(frame) + " of " + source + " lies too far out.");
  return AddTimes(segment->start, segment->frameDuration, static_cast<std::int64_t>(count));
}

std::int32_t InUnits(const ExactSeconds& time, const ExactSeconds& unit, const std::string& source) {
  if (unit.numerator <= 0) throw TimingError("The frame duration of " + source + " is not positive.");
  // time / unit = (tn x ud) / (td x un); each product of two 64-bit terms fits 128 bits.
  const Wide numerator = Wide{time.numerator} * unit.denominator;
  const Wide denominator = Wide{time.denominator} * unit.numerator;
  // floor((2n + d) / 2d) rounds halves up; 2n + d cannot overflow, as both lie below 2^126.
  const Wide twice = 2 * numerator + denominator;
  const Wide twiceDenominator = 2 * denominator;
  Wide quotient = twice / twiceDenominator;
  if (twice % twiceDenominator != 0 && twice < 0) --quotient;
  if (quotient > std::numeric_limits<std::int32_t>::max() || quotient < std::numeric_limits<std::int32_t>::min())
    throw TimingError("A scene bound of " + source + " lies too far from frame 0 to be counted in 32-bit frames.");
  return static_cast<std::int32_t>(quotient);
}

bool ParseRate(const std::string& text, std::int64_t& numerator, std::int64_t& denominator) {
  const std::string_view view(text);
  if (const auto slash = view.find('/'); slash != std::string_view::npos) {
    if (!ParseDigits(view.substr(0, slash), numerator) || !ParseDigits(view.substr(slash + 1), denominator))
      return false;
  } else if (const auto point = view.find('.'); point != std::string_view::npos) {
    const std::string_view decimals = view.substr(point + 1);
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    if (decimals.size() > 9 || !ParseDigits(view.substr(0, point), whole) || !ParseDigits(decimals, fraction))
      return false;
    denominator = 1;
    for (std::size_t k = 0; k < decimals.size(); ++k) denominator *= 10;
    if (whole > (kInt64Max - fraction) / denominator) return false;
    numerator = whole * denominator + fraction;
  } else {
    denominator = 1;
    if (!ParseDigits(view, numerator)) return false;
  }
  if (numerator <= 0 || denominator <= 0) return false;
  const ExactSeconds reduced = Reduced(numerator, denominator);
  numerator = reduced.numerator;
  denominator = reduced.denominator;
  return true;
}

}  // namespace cutweave
