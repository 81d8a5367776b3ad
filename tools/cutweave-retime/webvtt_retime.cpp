// Finding the cue blocks of a WebVTT file and rewriting their timing lines.
#include "tools/cutweave-retime/webvtt_retime.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "support/quoting.h"
#include "tools/cutweave-retime/subtitle_scan.h"

namespace cutweave::retime {
namespace {

constexpr std::int64_t MillisecondsPerSecond = 1000;

// A WebVTT timestamp: [hh:]mm:ss.ttt, hours of two or more digits.
struct Timestamp {
  std::int64_t milliseconds = 0;
  bool withHours = false;
};

bool Digits(std::string_view text, std::size_t count, std::int64_t& value) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return true;
}

// Reads a timestamp at the start of `text` and removes it from `text`.
std::optional<Timestamp> TakeTimestamp(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && (text[length] == ':' || text[length] == '.' ||
                                  (text[length] >= '0' && text[length] <= '9')))
    ++length;
  std::string_view stamp = text.substr(0, length);
  const std::size_t dot = stamp.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::int64_t hours = 0, minutes = 0, seconds = 0, fraction = 0;
  if (!Digits(stamp.substr(dot + 1), 3, fraction)) return std::nullopt;
  std::string_view clock = stamp.substr(0, dot);
  const std::size_t lastColon = clock.rfind(':');
  if (lastColon == std::string_view::npos || !Digits(clock.substr(lastColon + 1), 2, seconds)) return std::nullopt;
  clock = clock.substr(0, lastColon);
  const std::size_t firstColon = clock.rfind(':');
  const std::string_view minuteText = firstColon == std::string_view::npos ? clock : clock.substr(firstColon + 1);
  if (!Digits(minuteText, 2, minutes) || minutes > 59 || seconds > 59) return std::nullopt;
  const bool withHours = firstColon != std::string_view::npos;
  if (withHours) {
    const std::string_view hourText = clock.substr(0, firstColon);
    if (hourText.size() < 2 || hourText.size() > 9 || !Digits(hourText, hourText.size(), hours)) return std::nullopt;
  }
  text.remove_prefix(length);
  return Timestamp{((hours * 60 + minutes) * 60 + seconds) * MillisecondsPerSecond + fraction, withHours};
}

std::string FormatTimestamp(std::int64_t milliseconds, bool withHours) {
  if (milliseconds < 0) milliseconds = 0;  // WebVTT has no negative times
  const std::int64_t hours = milliseconds / 3'600'000;
  char text[40];
  if (withHours || hours > 0) {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(hours),
                  static_cast<long long>(milliseconds / 60'000 % 60), static_cast<long long>(milliseconds / 1000 % 60),
                  static_cast<long long>(milliseconds % 1000));
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", static_cast<long long>(milliseconds / 60'000),
                  static_cast<long long>(milliseconds / 1000 % 60), static_cast<long long>(milliseconds % 1000));
  }
  return text;
}

// A cue timing line: start, white space, "-->", white space, end, and the rest (settings, line end).
struct TimingLine {
  Timestamp start;
  Timestamp end;
  std::string_view between;  // the text from the start's end to the end's beginning
  std::string_view rest;
};

std::optional<TimingLine> ParseTimingLine(std::string_view line) {
  TimingLine timing;
  const auto start = TakeTimestamp(line);
  if (!start) return std::nullopt;
  const std::size_t arrow = line.find("-->");
  if (arrow == std::string_view::npos || line.substr(0, arrow).find_first_not_of(" \t") != std::string_view::npos)
    return std::nullopt;
  std::size_t endAt = arrow + 3;
  while (endAt < line.size() && (line[endAt] == ' ' || line[endAt] == '\t')) ++endAt;
  timing.between = line.substr(0, endAt);
  line.remove_prefix(endAt);
  const auto end = TakeTimestamp(line);
  if (!end) return std::nullopt;
  timing.start = *start;
  timing.end = *end;
  timing.rest = line;
  return timing;
}

// The file's lines, each with its own line end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

bool IsBlank(std::string_view line) { return line == "\n" || line == "\r\n" || line == "\r"; }

[[noreturn]] void Fail(const std::string& name, std::size_t line, const std::string& what) {
  throw std::runtime_error(Quoted(name) + ", line " + std::to_string(line + 1) + ": " + what);
}

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// The cue timing of the block from line `k` to `end`, when it has one. A
// line with "-->" where the timing stands that does not read as one is an
// error: left as it is, its cue would keep the old timing without a word.
std::optional<std::pair<std::size_t, TimingLine>> CueTiming(const std::vector<std::string_view>& lines, std::size_t k,
                                                            std::size_t end, const std::string& name) {
  constexpr std::int64_t MaxMilliseconds = MaxSubtitleHours * 3600 * MillisecondsPerSecond;
  if (k == 0) return std::nullopt;
  for (std::size_t t = k; t < std::min(k + 2, end); ++t) {
    if (IsBlank(lines[t])) continue;
    if (const auto timing = ParseTimingLine(lines[t])) {
      if (timing->start.milliseconds > MaxMilliseconds || timing->end.milliseconds > MaxMilliseconds)
        Fail(name, t, "the cue timing " + Quoted(WithoutLineEnd(lines[t])) + " is later than " +
                          std::to_string(MaxSubtitleHours) + " hours, which no subtitle time can be.");
      return std::pair{t, *timing};
    }
    if (lines[t].find("-->") != std::string_view::npos)
      Fail(name, t, "the cue timing " + Quoted(WithoutLineEnd(lines[t])) +
                        " cannot be read; WebVTT writes [HH:]MM:SS.mmm --> [HH:]MM:SS.mmm.");
  }
  return std::nullopt;
}

}  // namespace

std::string RetimeWebVtt(std::string_view text, const std::string& name, EventMover& mover) {
  const std::string_view header = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  if (!header.starts_with("WEBVTT") ||
      (header.size() > 6 && header[6] != ' ' && header[6] != '\t' && header[6] != '\n' && header[6] != '\r'))
    throw std::runtime_error(Quoted(name) + " is not a WebVTT file: it does not begin with \"WEBVTT\".");
  const std::vector<std::string_view> lines = Lines(text);
  std::string result;
  result.reserve(text.size());
  std::size_t k = 0;
  while (k < lines.size()) {
    // A block runs to the next blank line; the blank lines after it belong to it.
    std::size_t end = k;
    while (end < lines.size() && !IsBlank(lines[end])) ++end;
    while (end < lines.size() && IsBlank(lines[end])) ++end;
    if (end == k) end = k + 1;
    // A cue's timing line is its first line, or its second after an identifier.
    const auto cue = CueTiming(lines, k, end, name);
    const std::optional<std::size_t> timingAt = cue ? std::optional(cue->first) : std::nullopt;
    const std::optional<TimingLine> timing = cue ? std::optional(cue->second) : std::nullopt;
    if (!timing) {
      for (std::size_t t = k; t < end; ++t) result += lines[t];
    } else if (const auto moved = mover.Move({timing->start.milliseconds, timing->end.milliseconds},
                                             MillisecondsPerSecond)) {
      for (std::size_t t = k; t < end; ++t) {
        if (t != *timingAt) {
          result += lines[t];
          continue;
        }
        result += FormatTimestamp(moved->start, timing->start.withHours);
        result += timing->between;
        result += FormatTimestamp(moved->end, timing->end.withHours);
        result += timing->rest;
      }
    }
    k = end;
  }
  return result;
}

}  // namespace cutweave::retime
