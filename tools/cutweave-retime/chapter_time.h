// Chapter times as Matroska XML and OGM chapter files write them, and a chapter moved through the map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/cutweave-retime/event_mover.h"

namespace cutweave::retime {

// A time "H:MM:SS" or "H:MM:SS.f", hours of one to six digits, up to nine
// decimals, as written: its value and its form.
struct ChapterTime {
  std::int64_t nanoseconds = 0;
  int hourDigits = 2;
  int decimals = 0;
};

// The time `text` gives, or nothing when it is not one (hours up to 999,999).
std::optional<ChapterTime> ParseChapterTime(std::string_view text);

// `nanoseconds` (negative ones as 0) in the form of `form`: as many hour
// digits at least, and as many decimals, more when the time needs them.
std::string FormatChapterTime(std::int64_t nanoseconds, const ChapterTime& form);

// The unit a file's chapter times are placed and moved in: 10^-d second, d
// being the most decimals any of them needs (trailing zeros left out),
// from 3 to 6. Editors round a frame's start down to what they write, so a
// time within one such unit before a cut belongs after it; a millisecond
// is the finest that OGM files and most tools write, a microsecond the
// finest the map gives.
std::int64_t ChapterTicksPerSecond(std::span<const ChapterTime> times);

// A chapter's start and, where it has one, its end.
struct ChapterSpan {
  ChapterTime start;
  std::optional<ChapterTime> end;
};

// The chapter's new times in nanoseconds (start, then end; the end is the
// start's when the chapter has none), moved through `mover` in units of
// 1 / `ticksPerSecond` second, the digits finer than the unit kept as they
// were; nothing when the chapter is dropped.
std::optional<EventTimes> MoveChapter(EventMover& mover, const ChapterSpan& chapter, std::int64_t ticksPerSecond);

}  // namespace cutweave::retime
