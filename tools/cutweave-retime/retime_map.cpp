// Reading the alignment map and moving times from one version's frames onto the other's.
#include "tools/cutweave-retime/retime_map.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/common/bounded_input.h"

namespace cutweave::retime {
namespace {

// Products of ticks, rates and shifts need more than 64 bits; the operands
// are bounded (below) so that they fit in 128.
__extension__ using Wide = __int128;

// Times beyond about 35 years of milliseconds are taken as that far.
constexpr std::int64_t TickLimit = std::int64_t{1} << 40;
constexpr std::int64_t RateLimit = std::int64_t{1} << 32;
constexpr std::int64_t TicksPerSecondLimit = 1'000'000;
constexpr std::int64_t MicrosecondsPerSecond = 1'000'000;
// A frame number's time: 2^31 frames at one frame a second at most, with room to spare.
constexpr double SecondsLimit = 1e10;

Wide FloorDivide(Wide numerator, Wide denominator) {
  Wide quotient = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return quotient;
}

std::int64_t ClampTicks(std::int64_t ticks) { return std::clamp(ticks, -TickLimit, TickLimit); }

void CheckRate(const FrameRate& rate) {
  if (rate.numerator < 1 || rate.numerator > RateLimit || rate.denominator < 1 || rate.denominator > RateLimit)
    throw std::invalid_argument("the frame rate " + std::to_string(rate.numerator) + "/" +
                                std::to_string(rate.denominator) + " is not a fraction of two numbers from 1 to 2^32");
}

void CheckTicksPerSecond(std::int64_t ticksPerSecond) {
  if (ticksPerSecond < 1 || ticksPerSecond > TicksPerSecondLimit)
    throw std::invalid_argument("a time unit of 1/" + std::to_string(ticksPerSecond) +
                                " second is outside 1 to 1/1000000 second");
}

// Every row's placement: its own shift when it has a counterpart, else the
// shift of the nearest such row before it, else after it, else none.
std::vector<Placement> Placements(const std::vector<RetimeRow>& rows) {
  std::vector<std::optional<std::int64_t>> before(rows.size()), after(rows.size());
  std::optional<std::int64_t> last;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (rows[k].targetStart) last = *rows[k].targetStart - rows[k].sourceStart;
    before[k] = last;
  }
  last.reset();
  for (std::size_t k = rows.size(); k-- > 0;) {
    if (rows[k].targetStart) last = *rows[k].targetStart - rows[k].sourceStart;
    after[k] = last;
  }
  std::vector<Placement> placements(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    placements[k] = {before[k].value_or(after[k].value_or(0)), rows[k].targetStart.has_value()};
  }
  return placements;
}

// A whole number of the map from `lowest` to `highest` (`range` in words),
// checked before it is converted: the JSON library's own conversion of 1e30
// or 2.5 to an integer would overflow or cut off the fraction. `what` names
// the number for the message.
std::int64_t WholeNumberOf(const nlohmann::json& value, std::int64_t lowest, std::int64_t highest,
                           const std::string& what, const std::string& range) {
  if (!value.is_number_integer())
    throw std::invalid_argument(what + " " + value.dump() + " is not a whole number");
  const bool above = value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(highest);
  const bool below = !value.is_number_unsigned() && value.get<std::int64_t>() < lowest;
  if (above || below || (!value.is_number_unsigned() && value.get<std::int64_t>() > highest))
    throw std::invalid_argument(what + " " + value.dump() + " is outside " + range);
  return value.is_number_unsigned() ? static_cast<std::int64_t>(value.get<std::uint64_t>())
                                    : value.get<std::int64_t>();
}

// A frame number of the map: a signed 32-bit number, as the alignment has them.
std::int64_t FrameOf(const nlohmann::json& side, const char* key) {
  return WholeNumberOf(side.at(key), INT32_MIN, INT32_MAX, "the frame number", "the 32-bit range");
}

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
  throw std::runtime_error("The map \"" + file.string() + "\" " + reason);
}

// A time of the map, in seconds rounded to the microsecond, as whole microseconds.
std::int64_t MicrosecondsOf(const nlohmann::json& side, const char* key) {
  const nlohmann::json& value = side.at(key);
  if (!value.is_number()) throw std::invalid_argument("the time " + value.dump() + " is not a number of seconds");
  const double seconds = value.get<double>();
  if (!(seconds >= -SecondsLimit && seconds <= SecondsLimit))
    throw std::invalid_argument("the time " + std::to_string(seconds) + " s is outside plus or minus 10^10 s");
  return std::llround(seconds * MicrosecondsPerSecond);
}

// A row's frame-exact shift (second - first, from cutweave --pictures), where
// the map has one, in place of the difference of its scenes' starts: scene
// lists are often a frame or two off at a cut, the pictures are not.
void ApplyRefinedShift(const nlohmann::json& row, bool bySeconds, FromSide from, RetimeRow& entry) {
  const char* key = bySeconds ? "refined_shift_seconds" : "refined_shift";
  if (!row.contains(key) || row.at(key).is_null()) return;
  const std::int64_t refined = bySeconds ? MicrosecondsOf(row, key)
                                         : WholeNumberOf(row.at(key), INT32_MIN, INT32_MAX, "the refined shift",
                                                         "the 32-bit range");
  entry.targetStart = from == FromSide::First ? entry.sourceStart + refined : entry.sourceStart - refined;
}

// True when the map says a clip's seconds come from its frame timestamps.
bool TimedByTimestamps(const nlohmann::json& map, const char* clip) {
  const nlohmann::json& description = map[clip];
  return description.contains("seconds_from") && description["seconds_from"] == "timestamps";
}

FrameRate RateOf(const nlohmann::json& map, const char* clip, const std::filesystem::path& file) {
  if (!map.contains(clip) || !map[clip].is_object() || !map[clip].contains("fps_numerator") ||
      !map[clip].contains("fps_denominator"))
    Fail(file, std::string("has no ") + clip + " with its rate; write it again with cutweave --map.");
  // Rates outside 1 to 2^32 are refused by CheckRate with the fraction in the message.
  const auto term = [&](const char* key) {
    return WholeNumberOf(map[clip][key], 0, RateLimit, std::string("the ") + clip + "'s " + key,
                         "1 to 2^32");
  };
  return {term("fps_numerator"), term("fps_denominator")};
}

}  // namespace

RetimeMap::RetimeMap(std::vector<RetimeRow> rows, FrameRate source, FrameRate target)
    : rows_(std::move(rows)), source_(source), target_(target) {
  CheckRate(source_);
  CheckRate(target_);
  placements_ = Placements(rows_);
}

RetimeMap RetimeMap::InMicroseconds(std::vector<RetimeRow> rows) {
  RetimeMap map(std::move(rows), FrameRate{1, 1}, FrameRate{1, 1});
  map.bySeconds_ = true;
  return map;
}

RetimeMap RetimeMap::Read(const std::filesystem::path& file, FromSide from) {
  std::string text;
  try {
    text = ReadBoundedInput(file.string(), {"cutweave-retime", "reads", false});
  } catch (const InputError& error) {
    throw std::runtime_error(error.what());
  }
  // The CSV form that cutweave --map writes for a name not ending in .json
  // begins with its totals as a comment, then the column names.
  if (text.starts_with("# total_cost=") || text.starts_with("row,kind,"))
    Fail(file, "is the CSV form of a map; cutweave-retime reads the JSON form, which cutweave --map writes for a "
               "name ending in .json (cutweave ... --map map.json).");
  try {
    const nlohmann::json map = nlohmann::json::parse(text);
    const char* sourceKey = from == FromSide::First ? "first" : "second";
    const char* targetKey = from == FromSide::First ? "second" : "first";
    const FrameRate first = RateOf(map, "first_clip", file);
    const FrameRate second = RateOf(map, "second_clip", file);
    if (!map.contains("rows") || !map["rows"].is_array()) Fail(file, "has no rows.");
    // Scenes aligned by duration last as long in both versions, and a clip
    // timed by timestamps has frames of no fixed length: in either case
    // frames cannot carry a time across, the scenes' seconds can.
    const bool bySeconds = (map.contains("align_by") && map["align_by"] == "time") ||
                           TimedByTimestamps(map, "first_clip") || TimedByTimestamps(map, "second_clip");
    std::vector<RetimeRow> rows;
    const FrameRate& sourceRate = from == FromSide::First ? first : second;
    const FrameRate& targetRate = from == FromSide::First ? second : first;
    std::vector<double> sourceCuts, otherCuts;
    const auto cutSeconds = [&](const nlohmann::json& side, const FrameRate& rate) {
      if (bySeconds) return static_cast<double>(MicrosecondsOf(side, "start_seconds")) / MicrosecondsPerSecond;
      return static_cast<double>(FrameOf(side, "start")) * static_cast<double>(rate.denominator) /
             static_cast<double>(std::max<std::int64_t>(1, rate.numerator));
    };
    for (const nlohmann::json& row : map["rows"]) {
      const nlohmann::json& source = row.at(sourceKey);
      const nlohmann::json& target = row.at(targetKey);
      if (!target.is_null()) otherCuts.push_back(cutSeconds(target, targetRate));
      if (source.is_null()) continue;
      sourceCuts.push_back(cutSeconds(source, sourceRate));
      RetimeRow entry;
      if (bySeconds) {
        entry = {MicrosecondsOf(source, "start_seconds"), MicrosecondsOf(source, "end_seconds"), std::nullopt};
        if (!target.is_null()) entry.targetStart = MicrosecondsOf(target, "start_seconds");
      } else {
        entry = {FrameOf(source, "start"), FrameOf(source, "end"), std::nullopt};
        if (!target.is_null()) entry.targetStart = FrameOf(target, "start");
      }
      if (entry.targetStart) ApplyRefinedShift(row, bySeconds, from, entry);
      rows.push_back(entry);
    }
    if (rows.empty()) Fail(file, std::string("has no scene of the ") + sourceKey + " version.");
    RetimeMap retimeMap = bySeconds ? InMicroseconds(std::move(rows)) : RetimeMap(std::move(rows), sourceRate, targetRate);
    retimeMap.SetCuts(std::move(sourceCuts), std::move(otherCuts));
    return retimeMap;
  } catch (const nlohmann::json::exception& error) {
    Fail(file, std::string("is not a map of cutweave --map: ") + error.what() + ".");
  } catch (const std::invalid_argument& error) {
    Fail(file, std::string("cannot be used: ") + error.what() + ".");
  }
}

void RetimeMap::SetCuts(std::vector<double> sourceCuts, std::vector<double> otherCuts) {
  // The first scene's start is where the version begins, not a cut.
  for (std::vector<double>* cuts : {&sourceCuts, &otherCuts}) {
    std::sort(cuts->begin(), cuts->end());
    if (!cuts->empty()) cuts->erase(cuts->begin());
  }
  sourceCuts_ = std::move(sourceCuts);
  otherCuts_ = std::move(otherCuts);
}

RetimeMap::CutsWithin RetimeMap::CutsWithinEvent(double startSeconds, double endSeconds, double margin) const {
  const auto within = [&](const std::vector<double>& cuts) {
    const auto cut = std::upper_bound(cuts.begin(), cuts.end(), startSeconds + margin);
    return cut != cuts.end() && *cut < endSeconds - margin;
  };
  return {within(sourceCuts_), within(otherCuts_)};
}

Placement RetimeMap::Place(std::int64_t ticks, std::int64_t ticksPerSecond) const {
  CheckTicksPerSecond(ticksPerSecond);
  if (rows_.empty()) return {0, false, true};
  // The scene showing one unit after the rounded-down time, less one unit
  // when a scene starts exactly then: the last scene that starts before t + 1.
  const Wide nextTick = Wide{ClampTicks(ticks)} + 1;
  const auto startsBefore = [&](const RetimeRow& row) {
    // By seconds: start / 10^6 < (t + 1) / units; by frames: start / rate < (t + 1) / units.
    if (bySeconds_) return Wide{row.sourceStart} * ticksPerSecond < nextTick * MicrosecondsPerSecond;
    return Wide{row.sourceStart} * source_.denominator * ticksPerSecond < nextTick * source_.numerator;
  };
  const auto after = std::partition_point(rows_.begin(), rows_.end(), startsBefore);
  const std::size_t index = after == rows_.begin() ? 0 : static_cast<std::size_t>(after - rows_.begin() - 1);
  Placement placement = placements_[index];
  // The last scene ends at end / rate (or end / 10^6 s): the event's own time t / units is no earlier.
  const Wide end = rows_.back().sourceEnd;
  const Wide start = ClampTicks(ticks);
  placement.beyondEnd = bySeconds_ ? end * ticksPerSecond <= start * MicrosecondsPerSecond
                                   : end * source_.denominator * ticksPerSecond <= start * source_.numerator;
  return placement;
}

std::int64_t RetimeMap::Move(std::int64_t ticks, std::int64_t ticksPerSecond, const Placement& placement) const {
  CheckTicksPerSecond(ticksPerSecond);
  if (bySeconds_) {
    // t + shift x units / 10^6, rounded.
    const Wide shift = FloorDivide(2 * Wide{placement.shift} * ticksPerSecond + MicrosecondsPerSecond,
                                   2 * Wide{MicrosecondsPerSecond});
    return static_cast<std::int64_t>(std::clamp<Wide>(Wide{ClampTicks(ticks)} + shift, -TickLimit, TickLimit));
  }
  // target ticks = (t * srcNum + shift * units * srcDen) * tgtDen / (srcDen * tgtNum), rounded.
  const Wide numerator =
      (Wide{ClampTicks(ticks)} * source_.numerator + Wide{placement.shift} * ticksPerSecond * source_.denominator) *
      target_.denominator;
  const Wide denominator = Wide{source_.denominator} * target_.numerator;
  const Wide moved = FloorDivide(2 * numerator + denominator, 2 * denominator);
  return static_cast<std::int64_t>(std::clamp<Wide>(moved, -TickLimit, TickLimit));
}

}  // namespace cutweave::retime
