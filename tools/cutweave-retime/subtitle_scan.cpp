// Finding the event lines of SubRip and SubStation text and checking their times as written.
#include "tools/cutweave-retime/subtitle_scan.h"

#include <algorithm>
#include <stdexcept>

#include "support/quoting.h"

namespace cutweave::retime {
namespace {

constexpr std::size_t MaxFieldDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Fail(std::string_view bytes, const std::string& name, std::size_t offset, const std::string& what) {
  throw std::runtime_error(Quoted(name) + ", line " + std::to_string(LineAt(bytes, offset)) + ": " + what);
}

// Checks the time at the start of `text` ("H:MM:SS,mmm", "H:MM:SS.cc" or
// looser, as FFmpeg's readers take them): digit runs parted by ':' and then
// a ',' or '.' before the fraction. Anything else is left to the reader.
void CheckTime(std::string_view text, std::string_view bytes, const std::string& name, std::size_t offset) {
  std::size_t k = text.find_first_not_of(" \t");
  if (k == std::string_view::npos) return;
  std::int64_t seconds = 0;
  bool fraction = false;
  while (k < text.size() && IsDigit(text[k])) {
    const std::size_t begin = k;
    while (k < text.size() && IsDigit(text[k])) ++k;
    const std::string_view digits = text.substr(begin, k - begin);
    if (digits.size() > MaxFieldDigits)
      Fail(bytes, name, offset, "the time field " + Quoted(digits) + " has more than nine digits.");
    std::int64_t value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    // Every field fits nine digits, so hours, minutes and seconds sum within 64 bits.
    if (!fraction) seconds = seconds * 60 + value;
    if (fraction || k >= text.size()) break;
    if (text[k] == ',' || text[k] == '.') fraction = true;
    else if (text[k] != ':') break;
    ++k;
    if (seconds > MaxSubtitleHours * 3600) break;
  }
  if (seconds > MaxSubtitleHours * 3600) {
    const std::size_t begin = text.find_first_not_of(" \t");
    const std::size_t end = std::min(text.find_first_of(" \t,-", k), text.size());
    Fail(bytes, name, offset,
         "the time " + Quoted(text.substr(begin, end - begin)) + " is later than " + std::to_string(MaxSubtitleHours) +
             " hours, which no subtitle time can be.");
  }
}

std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

// A SubRip timing line: a time, "-->", a time.
void ScanSubRipLine(std::string_view line, std::size_t offset, std::string_view bytes, const std::string& name,
                    SubtitleScan& scan) {
  const std::string_view text = Trimmed(line);
  const std::size_t arrow = text.find("-->");
  if (text.empty() || !IsDigit(text.front()) || arrow == std::string_view::npos) return;
  CheckTime(text.substr(0, arrow), bytes, name, offset);
  CheckTime(text.substr(arrow + 3), bytes, name, offset);
  scan.eventOffsets.push_back(offset);
}

// A SubStation event line: "Dialogue:" or "Comment:", the layer, then the start and end times.
void ScanSubStationLine(std::string_view line, std::size_t offset, std::string_view bytes, const std::string& name,
                        SubtitleScan& scan) {
  const bool dialogue = line.starts_with("Dialogue:");
  if (!dialogue && !line.starts_with("Comment:")) return;
  const std::size_t start = line.find(',');
  if (start == std::string_view::npos) return;
  CheckTime(line.substr(start + 1), bytes, name, offset);
  const std::size_t end = line.find(',', start + 1);
  if (end != std::string_view::npos) CheckTime(line.substr(end + 1), bytes, name, offset);
  if (dialogue) scan.eventOffsets.push_back(offset);
}

}  // namespace

std::size_t LineAt(std::string_view bytes, std::size_t offset) {
  offset = std::min(offset, bytes.size());
  return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

SubtitleScan ScanTextSubtitles(std::string_view bytes, const std::string& name, TextSubtitleFormat format) {
  SubtitleScan scan;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    scan.utf16 = true;
    scan.blank = false;
    return scan;
  }
  if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
    Fail(bytes, name, nul,
         "the file holds a NUL byte, where reading would stop and lose every event after it; it is not a text "
         "subtitle file in UTF-8 or a single-byte encoding.");
  scan.blank = bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
  std::size_t offset = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (offset < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", offset);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(offset, end - offset);
    if (format == TextSubtitleFormat::SubRip) ScanSubRipLine(line, offset, bytes, name, scan);
    else ScanSubStationLine(line, offset, bytes, name, scan);
    offset = end + 1;
  }
  return scan;
}

}  // namespace cutweave::retime
