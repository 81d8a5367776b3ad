// Reading the CHAPTERnn= lines of an OGM chapter file, moving their times and numbering the kept chapters.
#include "tools/cutweave-retime/ogm_chapters.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "support/quoting.h"
#include "tools/cutweave-retime/chapter_time.h"

namespace cutweave::retime {
namespace {

constexpr std::string_view Prefix = "CHAPTER";
constexpr std::string_view NameSuffix = "NAME";

// One line of the file, its line end included, and what it is.
struct Line {
  std::string_view text;
  std::string_view number;  // the chapter's digits, or empty for a line of no chapter
  bool isName = false;      // CHAPTERnnNAME= rather than CHAPTERnn=
  std::string_view value;   // after the "=", without the line end
  std::string_view end;     // the line end
};

Line ReadLine(std::string_view text) {
  Line line{text, {}, false, {}, {}};
  std::string_view body = text;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  line.end = text.substr(body.size());
  if (!body.starts_with(Prefix)) return line;
  std::size_t digitsEnd = Prefix.size();
  while (digitsEnd < body.size() && body[digitsEnd] >= '0' && body[digitsEnd] <= '9') ++digitsEnd;
  if (digitsEnd == Prefix.size()) return line;
  std::string_view rest = body.substr(digitsEnd);
  const bool isName = rest.starts_with(NameSuffix);
  if (isName) rest.remove_prefix(NameSuffix.size());
  if (!rest.starts_with('=')) return line;
  line.number = body.substr(Prefix.size(), digitsEnd - Prefix.size());
  line.isName = isName;
  line.value = rest.substr(1);
  return line;
}

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(ReadLine(text.substr(0, length)));
    text.remove_prefix(length);
  }
  return lines;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

// A chapter's number less the chapters dropped before it, in as many digits
// at least; a number too long to count stays as it is.
std::string Renumbered(std::string_view number, int droppedBefore) {
  if (droppedBefore == 0 || number.size() > 9) return std::string(number);
  int value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  char text[32];
  std::snprintf(text, sizeof text, "%0*d", static_cast<int>(number.size()), std::max(value - droppedBefore, 0));
  return text;
}

}  // namespace

bool LooksLikeOgmChapters(std::string_view text) {
  for (const Line& line : Lines(WithoutByteOrderMark(text))) {
    if (line.text.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
    return !line.number.empty() && !line.isName;
  }
  return false;
}

std::string RetimeOgmChapters(std::string_view text, const std::string& name, EventMover& mover) {
  const std::string_view body = WithoutByteOrderMark(text);
  const std::vector<Line> lines = Lines(body);
  std::vector<ChapterTime> times(lines.size());
  std::vector<ChapterTime> all;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].number.empty() || lines[k].isName) continue;
    const auto time = ParseChapterTime(lines[k].value);
    if (!time)
      throw std::runtime_error("Line " + std::to_string(k + 1) + " of " + Quoted(name) +
                               " gives chapter " + std::string(lines[k].number) + " no time of the form HH:MM:SS.mmm.");
    times[k] = *time;
    all.push_back(*time);
  }
  const std::int64_t ticksPerSecond = ChapterTicksPerSecond(all);

  // Each chapter's fate by its number: its new number when kept, nothing when dropped.
  std::map<std::string_view, std::optional<std::string>> renumbered;
  int droppedSoFar = 0;
  std::string result(text.substr(0, text.size() - body.size()));
  result.reserve(text.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& line = lines[k];
    if (line.number.empty()) {
      result += line.text;
      continue;
    }
    if (!line.isName) {
      const auto moved = MoveChapter(mover, {times[k], std::nullopt}, ticksPerSecond);
      if (!moved) {
        renumbered[line.number] = std::nullopt;
        ++droppedSoFar;
        continue;
      }
      const std::string number = Renumbered(line.number, droppedSoFar);
      renumbered[line.number] = number;
      result += std::string(Prefix) + number + "=" + FormatChapterTime(moved->start, times[k]) + std::string(line.end);
      continue;
    }
    // A name goes with its chapter; a name of no chapter seen stays as it is.
    const auto fate = renumbered.find(line.number);
    if (fate == renumbered.end()) {
      result += line.text;
    } else if (fate->second) {
      result += std::string(Prefix) + *fate->second + std::string(NameSuffix) + "=" + std::string(line.value) +
                std::string(line.end);
    }
  }
  return result;
}

}  // namespace cutweave::retime
