// Reading and writing chapter times, and moving a chapter in the unit its file is precise to.
#include "tools/cutweave-retime/chapter_time.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace cutweave::retime {
namespace {

constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;
// This many hours is about 3.6 * 10^18 ns, which still fits in 64 bits with minutes, seconds and
// fraction added.
constexpr std::int64_t HourLimit = 999'999;

// from_chars alone would take a minus sign and stop quietly at the first other character. With
// digits checked first, it can fail only on overflow.
bool Digits(std::string_view text, std::int64_t& value) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

// Decimals a fraction of nanoseconds needs, trailing zeros left out.
int SignificantDecimals(std::int64_t nanoseconds) {
  std::int64_t fraction = nanoseconds % NanosecondsPerSecond;
  // Zero must leave here, as the loop below would never end on it. A fraction of 250,000,000 loses
  // seven zeros and gives 2.
  if (fraction == 0) return 0;
  int decimals = 9;
  while (fraction % 10 == 0) fraction /= 10, --decimals;
  return decimals;
}

std::int64_t PowerOfTen(int exponent) {
  std::int64_t value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

}  // namespace

std::optional<ChapterTime> ParseChapterTime(std::string_view text) {
  const std::size_t first = text.find(':');
  // Without a first colon the search is skipped, since npos + 1 would wrap to 0.
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::size_t dot = text.find('.', second);
  // The seconds end at the dot, or run to the end of the text when there is none.
  const std::string_view secondsText = text.substr(second + 1, dot == std::string_view::npos ? dot : dot - second - 1);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  std::int64_t hours = 0, minutes = 0, seconds = 0, digits = 0;
  if (first < 1 || first > 6 || !Digits(text.substr(0, first), hours) || hours > HourLimit) return std::nullopt;
  if (second - first != 3 || !Digits(text.substr(first + 1, 2), minutes) || minutes > 59) return std::nullopt;
  if (secondsText.size() != 2 || !Digits(secondsText, seconds) || seconds > 59) return std::nullopt;
  // A dot with nothing after it is refused, while a time without a dot passes with digits left at
  // 0.
  if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 9 || !Digits(fraction, digits)))
    return std::nullopt;
  const int decimals = static_cast<int>(fraction.size());
  // The fraction is scaled by its length: ".5" is 5 * 10^8 ns and ".050" is 50 * 10^6 ns.
  return ChapterTime{((hours * 60 + minutes) * 60 + seconds) * NanosecondsPerSecond + digits * PowerOfTen(9 - decimals),
                     static_cast<int>(first), decimals};
}

std::string FormatChapterTime(std::int64_t nanoseconds, const ChapterTime& form) {
  nanoseconds = std::max<std::int64_t>(nanoseconds, 0);
  // The form's decimals are a minimum: 1,001,500,000 ns in a form with three is written with four,
  // ending in "01.0015".
  const int decimals = std::max(form.decimals, SignificantDecimals(nanoseconds));
  const std::int64_t seconds = nanoseconds / NanosecondsPerSecond;
  char text[64];
  std::snprintf(text, sizeof text, "%0*lld:%02lld:%02lld", form.hourDigits, static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  std::string result = text;
  if (decimals > 0) {
    // All nine decimals are printed, then cut to the point and the wanted count. The cut loses
    // only zeros, because decimals is never below what the time needs.
    std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(nanoseconds % NanosecondsPerSecond));
    result.append(text, static_cast<std::size_t>(decimals) + 1);
  }
  return result;
}

std::int64_t ChapterTicksPerSecond(std::span<const ChapterTime> times) {
  int decimals = 3;
  for (const ChapterTime& time : times) decimals = std::max(decimals, SignificantDecimals(time.nanoseconds));
  // Times that need seven decimals or more still give 1,000,000 ticks; MoveChapter carries the
  // finer digits.
  return PowerOfTen(std::min(decimals, 6));
}

std::optional<EventTimes> MoveChapter(EventMover& mover, const ChapterSpan& chapter, std::int64_t ticksPerSecond) {
  // The division is exact for the powers of ten ChapterTicksPerSecond returns: 1000 ticks a second
  // give a tick of 1,000,000 ns.
  const std::int64_t tick = NanosecondsPerSecond / ticksPerSecond;
  const std::int64_t start = chapter.start.nanoseconds;
  const std::int64_t end = chapter.end ? chapter.end->nanoseconds : start;
  // The mover sees whole ticks, and the remainders are added back below: at 1000 ticks a second,
  // 1,234,567,891 ns goes in as 1234; moved to 2234, it comes out as 2,234,567,891. Each call also
  // adds to the mover's counts, so a chapter is to be moved once.
  const auto moved = mover.Move({start / tick, end / tick}, ticksPerSecond);
  if (!moved) return std::nullopt;
  // Moved ticks lie within 2^40 of zero and a tick is at most 10^6 ns, so the products fit.
  return EventTimes{moved->start * tick + start % tick, moved->end * tick + end % tick};
}

}  // namespace cutweave::retime
