// Each event moved by the shift of the scene it starts in, and the counts told in one line.
#include "tools/cutweave-retime/event_mover.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace cutweave::retime {
namespace {

// As far as the map's times reach (about 35 years of milliseconds).
constexpr std::int64_t TickLimit = std::int64_t{1} << 40;

// Subtitle editors snap an event to a cut within a frame or two; an event
// running across a cut by more than this truly spans it.
constexpr double CutMargin = 0.1;

}  // namespace

std::optional<EventTimes> EventMover::Move(const EventTimes& times, std::int64_t ticksPerSecond) {
  const EventTimes clamped{std::clamp(times.start, -TickLimit, TickLimit), std::clamp(times.end, -TickLimit, TickLimit)};
  const Placement placement = map_.Place(clamped.start, ticksPerSecond);
  const double seconds = 1.0 / static_cast<double>(std::max<std::int64_t>(1, ticksPerSecond));
  const RetimeMap::CutsWithin cuts = map_.CutsWithinEvent(static_cast<double>(clamped.start) * seconds,
                                                          static_cast<double>(clamped.end) * seconds, CutMargin);
  counts_.acrossSourceCuts += cuts.source ? 1 : 0;
  counts_.acrossOtherCuts += cuts.other ? 1 : 0;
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
    // Clips of different rates give nearly every event a shift of its own:
    // the commonest are shown, the rest counted with their range.
    constexpr std::size_t ShiftsShown = 6;
    std::vector<std::pair<std::int64_t, int>> byCount(counts.shifts.begin(), counts.shifts.end());
    std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (std::size_t k = 0; k < byCount.size() && k < ShiftsShown; ++k)
      text += (k == 0 ? "" : ", ") + std::to_string(byCount[k].second) + " by " + Seconds(byCount[k].first);
    if (byCount.size() > ShiftsShown) {
      int others = 0;
      std::int64_t least = byCount[ShiftsShown].first, greatest = least;
      for (std::size_t k = ShiftsShown; k < byCount.size(); ++k) {
        others += byCount[k].second;
        least = std::min(least, byCount[k].first);
        greatest = std::max(greatest, byCount[k].first);
      }
      text += ", " + std::to_string(others) + " by " + std::to_string(byCount.size() - ShiftsShown) +
              " other shifts from " + Seconds(least) + " to " + Seconds(greatest);
    }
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

std::optional<std::string> WrongSideWarning(const RetimeCounts& counts, FromSide from, std::string_view noun) {
  const int total = counts.moved + counts.dropped + counts.keptUnmatched + counts.beyondEnd;
  const int unmatched = counts.dropped + counts.keptUnmatched;
  // Timed for this side, events fall within its scenes, mostly in scenes both
  // versions have; timed for the other, they run past its end or into
  // scenes only it has.
  // A stray event past the end may be a credit; several are not.
  const bool pastEnd = counts.beyondEnd >= 2 && counts.beyondEnd * 20 >= total;
  const bool intoMissingScenes = total >= 2 && unmatched * 2 > total;
  // Timed for a version, events keep within its shots far more than within
  // the other version's, whose cuts fall at other times.
  const bool acrossCuts = counts.acrossSourceCuts >= 3 && counts.acrossSourceCuts * 10 >= total &&
                          counts.acrossSourceCuts > 2 * counts.acrossOtherCuts;
  if (!pastEnd && !intoMissingScenes && !acrossCuts) return std::nullopt;
  const char* side = from == FromSide::First ? "first" : "second";
  const char* other = from == FromSide::First ? "second" : "first";
  std::vector<std::string> findings;
  if (pastEnd) findings.push_back(std::to_string(counts.beyondEnd) + " start after the last scene of the " + side + " version");
  if (intoMissingScenes) findings.push_back(std::to_string(unmatched) + " start in scenes the " + other + " version lacks");
  if (acrossCuts)
    findings.push_back(std::to_string(counts.acrossSourceCuts) + " run across a cut of the " + side + " version (" +
                       std::to_string(counts.acrossOtherCuts) + " across one of the " + other + ")");
  std::string text = "of " + Counted(total, noun) + ", ";
  for (std::size_t k = 0; k < findings.size(); ++k)
    text += (k == 0 ? "" : k + 1 == findings.size() ? " and " : ", ") + findings[k];
  return text + ": the input may be timed for the " + other + " version, not the " + side + " as --from " + side +
         " says; if so, give --from " + other;
}

}  // namespace cutweave::retime
