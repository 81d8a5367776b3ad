// Moving subtitle events one by one through the map, and counting what moved, by how much, and what was dropped.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tools/cutweave-retime/retime_map.h"

namespace cutweave::retime {

// An event's start and end, in units of 1 / ticksPerSecond seconds.
struct EventTimes {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// What happened to the events of one file.
// Every event is counted once, in one of the four.
struct RetimeCounts {
  int moved = 0;           // events placed in a scene both versions have
  int dropped = 0;         // events in a scene the other version lacks
  int keptUnmatched = 0;   // such events kept with the nearest scene's shift
  int beyondEnd = 0;       // events starting after the last scene, dropped
  int acrossSourceCuts = 0;  // events that run across a cut of the version they are said to be timed for
  int acrossOtherCuts = 0;   // events that would run across a cut of the other version
  std::map<std::int64_t, int> shifts;  // moved events by the shift of their start, in microseconds
};

class EventMover {
 public:
  EventMover(const RetimeMap& map, bool keepUnmatched) : map_(map), keepUnmatched_(keepUnmatched) {}

  // The event's times in the other version, or nothing when it is dropped.
  // Both ends move by the shift of the scene the event starts in, so an event
  // that spans a cut stays whole. An event that starts after the last scene
  // lies beyond what the map aligned and is dropped. Times beyond 2^40
  // units are taken as that far.
  std::optional<EventTimes> Move(const EventTimes& times, std::int64_t ticksPerSecond);

  // Counts `count` events as dropped without placing them: chapters nested
  // in a dropped chapter go with it.
  void CountDropped(int count) { counts_.dropped += count; }

  const RetimeCounts& Counts() const { return counts_; }

 private:
  const RetimeMap& map_;
  bool keepUnmatched_;
  RetimeCounts counts_;
};

// One line for standard error, for example "moved 57 events onto the first
// version's timing (52 by +3.003 s, 5 by +0.083 s); dropped 1 in scenes the
// first version lacks", each event told once; `noun` names what was moved
// ("event", "chapter").
std::string CountsSummary(const RetimeCounts& counts, FromSide from, std::string_view noun = "event");

// A warning, when the counts suggest that the input is timed for the other
// version than `from` names: several events after the last scene of the side
// it is said to be timed for, most of them in scenes the other version
// lacks, or many more across that side's cuts than across the other's.
std::optional<std::string> WrongSideWarning(const RetimeCounts& counts, FromSide from, std::string_view noun = "event");

}  // namespace cutweave::retime
