// Reading the alignment map as the segments of an audio track on the target's timeline.
#include "tools/cutweave-retime/audio_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "support/quoting.h"
#include "tools/common/bounded_input.h"

namespace cutweave::retime {
namespace {

__extension__ using Wide = __int128;

constexpr std::int64_t RateLimit = std::int64_t{1} << 32;
constexpr std::int64_t MicrosecondsPerSecond = 1'000'000;
constexpr double SecondsLimit = 1e10;

// Where a side's scene lies: frames at a fixed rate, or microseconds.
struct Timing {
  bool bySeconds = false;
  std::int64_t numerator = 1;  // frames a second, as a fraction
  std::int64_t denominator = 1;
};

struct Span {
  std::int64_t start = 0;  // frames or microseconds
  std::int64_t end = 0;
};

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
  throw std::runtime_error("The map " + Quoted(file.string()) + " " + reason);
}

std::int64_t WholeNumber(const nlohmann::json& value, std::int64_t lowest, std::int64_t highest, const char* what) {
  if (!value.is_number_integer()) throw std::invalid_argument(std::string(what) + " " + value.dump() + " is not a whole number");
  const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(highest)
                                               : value.get<std::int64_t>() >= lowest && value.get<std::int64_t>() <= highest;
  if (!fits) throw std::invalid_argument(std::string(what) + " " + value.dump() + " is out of range");
  return value.is_number_unsigned() ? static_cast<std::int64_t>(value.get<std::uint64_t>()) : value.get<std::int64_t>();
}

std::int64_t Microseconds(const nlohmann::json& value) {
  if (!value.is_number()) throw std::invalid_argument("the time " + value.dump() + " is not a number of seconds");
  const double seconds = value.get<double>();
  if (!(seconds >= 0 && seconds <= SecondsLimit))
    throw std::invalid_argument("the time " + value.dump() + " s is outside 0 to 10^10 s");
  return std::llround(seconds * MicrosecondsPerSecond);
}

Span SpanOf(const nlohmann::json& side, const Timing& timing) {
  Span span = timing.bySeconds ? Span{Microseconds(side.at("start_seconds")), Microseconds(side.at("end_seconds"))}
                               : Span{WholeNumber(side.at("start"), 0, INT32_MAX, "the frame number"),
                                      WholeNumber(side.at("end"), 0, INT32_MAX, "the frame number")};
  if (span.end < span.start) throw std::invalid_argument("a scene ends before it starts");
  return span;
}

// The sample at a scene's bound, rounded to the nearest: frame × rate
// denominator × samples a second / rate numerator, or microseconds × samples / 10^6.
std::int64_t SampleAt(std::int64_t position, const Timing& timing, int sampleRate) {
  const Wide numerator = timing.bySeconds ? Wide{position} * sampleRate
                                          : Wide{position} * timing.denominator * sampleRate;
  const Wide denominator = timing.bySeconds ? Wide{MicrosecondsPerSecond} : Wide{timing.numerator};
  // Beyond the limit every bound is refused alike; clamping keeps the cast in range.
  return static_cast<std::int64_t>(std::min<Wide>((2 * numerator + denominator) / (2 * denominator), MaxAudioSamples + 1));
}

// A scene's duration as a fraction of seconds: frames × denominator / numerator, or microseconds / 10^6.
struct Duration {
  Wide numerator;
  Wide denominator;
};

Duration DurationOf(const Span& span, const Timing& timing) {
  const Wide length = span.end - span.start;
  if (timing.bySeconds) return {length, MicrosecondsPerSecond};
  return {length * timing.denominator, timing.numerator};
}

Wide Gcd(Wide a, Wide b) {
  while (b != 0) {
    const Wide r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// (target / source) × (output rate / input rate), reduced; terms beyond
// what the resampler takes are scaled down together, which changes the
// ratio by less than one part in 10^9.
Stretch StretchOf(const Duration& source, const Duration& target, int inputRate, int outputRate) {
  Wide numerator = target.numerator * source.denominator * outputRate;
  Wide denominator = target.denominator * source.numerator * inputRate;
  const Wide common = Gcd(numerator, denominator);
  numerator /= common;
  denominator /= common;
  constexpr Wide Limit = std::numeric_limits<int>::max();
  if (numerator > Limit || denominator > Limit) {
    const long double scale = static_cast<long double>(Limit) /
                              static_cast<long double>(std::max(numerator, denominator));
    numerator = std::max<Wide>(1, static_cast<Wide>(std::llround(static_cast<long double>(numerator) * scale)));
    denominator = std::max<Wide>(1, static_cast<Wide>(std::llround(static_cast<long double>(denominator) * scale)));
  }
  return {static_cast<std::int64_t>(numerator), static_cast<std::int64_t>(denominator)};
}

bool TimedByTimestamps(const nlohmann::json& map, const char* clip) {
  return map.contains(clip) && map[clip].is_object() && map[clip].contains("seconds_from") &&
         map[clip]["seconds_from"] == "timestamps";
}

Timing TimingOf(const nlohmann::json& map, const char* clip, bool bySeconds, const std::filesystem::path& file) {
  if (bySeconds) return {true, 1, 1};
  if (!map.contains(clip) || !map[clip].is_object() || !map[clip].contains("fps_numerator") ||
      !map[clip].contains("fps_denominator"))
    Fail(file, std::string("has no ") + clip + " with its rate; write it again with cutweave --map.");
  return {false, WholeNumber(map[clip]["fps_numerator"], 1, RateLimit, "the frame rate's numerator"),
          WholeNumber(map[clip]["fps_denominator"], 1, RateLimit, "the frame rate's denominator")};
}

// The source's span of a matched row: its own scene, or, where the map has
// a frame-exact shift (second - first, from cutweave --pictures), the
// target's scene moved by it, so that each target frame takes the sound of
// the source frame showing the same picture.
Span SourceSpan(const nlohmann::json& row, const nlohmann::json& sourceSide, const Span& target, const Timing& timing,
                FromSide from) {
  const char* key = timing.bySeconds ? "refined_shift_seconds" : "refined_shift";
  if (!row.contains(key) || row.at(key).is_null()) return SpanOf(sourceSide, timing);
  const std::int64_t refined = timing.bySeconds ? Microseconds(std::abs(row.at(key).get<double>())) *
                                                      (row.at(key).get<double>() < 0 ? -1 : 1)
                                                : WholeNumber(row.at(key), INT32_MIN, INT32_MAX, "the refined shift");
  const std::int64_t shift = from == FromSide::Second ? refined : -refined;
  const Span moved{std::max<std::int64_t>(0, target.start + shift), std::max<std::int64_t>(0, target.end + shift)};
  if (moved.end <= moved.start) throw std::invalid_argument("a refined shift moves a scene before the version's start");
  return moved;
}

void Append(AudioPlan& plan, AudioSegment segment, const std::filesystem::path& file) {
  const std::int64_t reached = plan.segments.empty() ? 0 : plan.segments.back().targetEnd;
  if (segment.targetStart < reached) Fail(file, "cannot be used: its scenes of the target version overlap or run backwards.");
  // A gap between the target's scenes is a stretch the source cannot fill.
  if (segment.targetStart > reached) plan.segments.push_back({reached, segment.targetStart, std::nullopt});
  if (segment.targetEnd > segment.targetStart) plan.segments.push_back(segment);
}

}  // namespace

AudioPlan ReadAudioPlan(const std::filesystem::path& file, FromSide from, int inputRate, int outputRate) {
  std::string text;
  try {
    text = ReadBoundedInput(file.string(), {"cutweave-retime", "reads", false});
  } catch (const InputError& error) {
    throw std::runtime_error(error.what());
  }
  AudioPlan plan;
  try {
    const nlohmann::json map = nlohmann::json::parse(text);
    if (!map.is_object() || !map.contains("rows") || !map["rows"].is_array()) Fail(file, "has no rows.");
    const char* sourceKey = from == FromSide::First ? "first" : "second";
    const char* targetKey = from == FromSide::First ? "second" : "first";
    // As for subtitles: scenes aligned by duration, or a clip timed by its
    // timestamps, carry their time in seconds rather than in frames.
    const bool bySeconds = (map.contains("align_by") && map["align_by"] == "time") ||
                           TimedByTimestamps(map, "first_clip") || TimedByTimestamps(map, "second_clip");
    const Timing sourceTiming = TimingOf(map, from == FromSide::First ? "first_clip" : "second_clip", bySeconds, file);
    const Timing targetTiming = TimingOf(map, from == FromSide::First ? "second_clip" : "first_clip", bySeconds, file);
    std::int64_t sourceReached = 0;
    for (const nlohmann::json& row : map["rows"]) {
      const nlohmann::json& sourceSide = row.at(sourceKey);
      const nlohmann::json& targetSide = row.at(targetKey);
      if (targetSide.is_null()) {
        if (sourceSide.is_null()) continue;
        const Span source = SpanOf(sourceSide, sourceTiming);
        plan.sourceSamples = std::max(plan.sourceSamples, SampleAt(source.end, sourceTiming, inputRate));
        const Duration dropped = DurationOf(source, sourceTiming);
        plan.droppedSeconds += static_cast<double>(dropped.numerator) / static_cast<double>(dropped.denominator);
        ++plan.droppedScenes;
        continue;
      }
      const Span target = SpanOf(targetSide, targetTiming);
      AudioSegment segment{SampleAt(target.start, targetTiming, outputRate), SampleAt(target.end, targetTiming, outputRate),
                           std::nullopt};
      if (segment.targetEnd > MaxAudioSamples)
        Fail(file, "cannot be used: the target version lasts beyond the two days at 192 kHz that an audio track may.");
      if (!sourceSide.is_null()) {
        if (!row.at(sourceKey).is_object()) throw std::invalid_argument("a row's scene is not an object");
        const Span source = SourceSpan(row, sourceSide, target, sourceTiming, from);
        const std::int64_t start = SampleAt(source.start, sourceTiming, inputRate);
        plan.sourceSamples = std::max(plan.sourceSamples, SampleAt(source.end, sourceTiming, inputRate));
        if (SampleAt(source.end, sourceTiming, inputRate) > MaxAudioSamples)
          Fail(file, "cannot be used: the source version lasts beyond the two days at 192 kHz that an audio track may.");
        // Refined shifts may start a scene a little before the last one's start; more is a map gone wrong.
        if (start < sourceReached - std::int64_t{inputRate} * RefinedSlackSeconds)
          Fail(file, "cannot be used: its scenes of the source version run backwards.");
        sourceReached = std::max(sourceReached, start);
        if (source.end > source.start)
          segment.source = AudioSegment::Source{start, SampleAt(source.end, sourceTiming, inputRate),
                                                StretchOf(DurationOf(source, sourceTiming),
                                                          DurationOf(target, targetTiming), inputRate, outputRate)};
      }
      Append(plan, segment, file);
    }
  } catch (const nlohmann::json::exception& error) {
    Fail(file, std::string("is not a map of cutweave --map: ") + error.what() + ".");
  } catch (const std::invalid_argument& error) {
    Fail(file, std::string("cannot be used: ") + error.what() + ".");
  }
  if (plan.segments.empty()) Fail(file, "has no scene of the target version.");
  plan.targetSamples = plan.segments.back().targetEnd;
  return plan;
}

}  // namespace cutweave::retime
