// Each event moved by the shift of the scene it starts in, and the counts told in one line.
#include "tools/cutweave-retime/event_mover.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace cutweave::retime {
namespace {

// As far as the map's times reach (about 35 years of milliseconds).
constexpr std::int64_t TickLimit = std::int64_t{1} << 40;

}  // namespace

std::optional<EventTimes> EventMover::Move(const EventTimes& times, std::int64_t ticksPerSecond) {
  const EventTimes clamped{std::clamp(times.start, -TickLimit, TickLimit), std::clamp(times.end, -TickLimit, TickLimit)};
  const Placement placement = map_.Place(clamped.start, ticksPerSecond);
  if (placement.beyondEnd) {
    ++counts_.beyondEnd;
    return std::nullopt;
  }
  if (!placement.matched && !keepUnmatched_) {
    ++counts_.dropped;
    return std::nullopt;
  }
  const EventTimes moved{map_.Move(clamped.start, ticksPerSecond, placement),
                         map_.Move(clamped.end, ticksPerSecond, placement)};
  if (!placement.matched) {
    ++counts_.keptUnmatched;
    return moved;
  }
  ++counts_.moved;
  // Ticks are at most 2^41 apart, so the product stays within 64 bits.
  ++counts_.shifts[(moved.start - clamped.start) * 1'000'000 / ticksPerSecond];
  return moved;
}

namespace {

std::string Seconds(std::int64_t microseconds) {
  char text[48];
  const std::int64_t magnitude = std::llabs(microseconds);
  // Milliseconds are what subtitle formats keep; finer shifts show six digits.
  if (magnitude % 1000 == 0) {
    std::snprintf(text, sizeof text, "%c%lld.%03lld s", microseconds < 0 ? '-' : '+',
                  static_cast<long long>(magnitude / 1'000'000), static_cast<long long>(magnitude / 1000 % 1000));
  } else {
    std::snprintf(text, sizeof text, "%c%lld.%06lld s", microseconds < 0 ? '-' : '+',
                  static_cast<long long>(magnitude / 1'000'000), static_cast<long long>(magnitude % 1'000'000));
  }
  return text;
}

std::string Counted(int count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace

std::string CountsSummary(const RetimeCounts& counts, FromSide from, std::string_view noun) {
  const char* target = from == FromSide::First ? "second" : "first";
  std::string text = "moved " + Counted(counts.moved, noun) + " onto the " + target + " version's timing";
  if (!counts.shifts.empty()) {
    text += " (";
    // Clips of different rates give nearly every event a shift of its own.
    constexpr std::size_t ShiftsShown = 6;
    std::size_t shown = 0;
    int others = 0;
    for (const auto& [shift, count] : counts.shifts) {
      if (shown == ShiftsShown) {
        others += count;
        continue;
      }
      text += (shown++ == 0 ? "" : ", ") + std::to_string(count) + " by " + Seconds(shift);
    }
    if (others > 0) text += ", " + std::to_string(others) + " by other shifts";
    text += ")";
  }
  if (counts.keptUnmatched > 0)
    text += "; kept " + Counted(counts.keptUnmatched, noun) + " in scenes the " + target +
            " version lacks, moved as the nearest scene both have";
  text += "; dropped " + std::to_string(counts.dropped) + " in scenes the " + target + " version lacks";
  if (counts.beyondEnd > 0)
    text += "; dropped " + std::to_string(counts.beyondEnd) + " after the last scene of the " +
            (from == FromSide::First ? "first" : "second") + " version";
  return text;
}

}  // namespace cutweave::retime
