// ffprobe's compact and CSV output: a line per section, "frame|key=value|..." or "frame,value,...".
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/ffprobe_frames.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <algorithm>
#include <vector>

namespace cutweave::scenes {

namespace {

// The cells of `line` split at `separator`: compact escapes a separator
// within a value with a backslash, CSV quotes such a value.
std::vector<std::string_view> SplitCells(std::string_view line, char separator) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (separator == '|' && c == '\\') {
      ++i;
    } else if (separator == ',' && c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      cells.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  cells.push_back(line.substr(std::min(start, line.size())));
  return cells;
}

// A key as ffprobe writes it before "=": lower-case words, and "tag:" before a tag's name.
bool IsKey(std::string_view text) {
  return !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_:.") == std::string_view::npos;
}

bool IsSectionName(std::string_view text) {
  return !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string_view::npos;
}

// Reads the cells of one frame line, after the section name.
FfprobeFrame ReadFrameCells(const TextFile& file, std::size_t index, const std::vector<std::string_view>& cells) {
  FfprobeFrame frame;
  std::optional<bool> keyed;
  for (std::size_t i = 1; i < cells.size(); ++i) {
    const std::string_view cell = cells[i];
    const std::size_t equals = cell.find('=');
    if (equals != std::string_view::npos && IsKey(cell.substr(0, equals))) {
      if (keyed == false) ThrowBadLine(file, index, "the frame's values all with keys or all without");
      keyed = true;
      SetFfprobeEntry(file, index, cell.substr(0, equals), cell.substr(equals + 1), frame);
      continue;
    }
    // After the frame's own entries come the sections within it, each opened by its name.
    if (keyed == true) {
      if (cell.empty()) continue;
      break;
    }
    const FrameValue value = TakeFfprobeValue(cell, frame);
    if (value == FrameValue::EndOfFrame) break;
    if (value == FrameValue::Unreadable) ThrowBadLine(file, index, kFfprobeValuesExpected);
    if (!cell.empty()) keyed = false;
  }
  return frame;
}

}  // namespace

CutList ReadFfprobeCompact(const TextFile& file) {
  // ffprobe ends every section's line; a last line without its end is output
  // cut short, and the frame it began would be read as less than it was or not at all.
  if (!file.EndsWithLineEnd() && file.LineCount() > 0)
    ThrowBadLine(file, file.LineCount() - 1,
                 "a line ended as ffprobe ends every line, not output cut short");
  FfprobeFrameCollector collector(file);
  for (std::size_t index = 0; index < file.LineCount(); ++index) {
    const std::string_view line = TrimBlanks(file.Line(index));
    if (line.empty()) continue;
    const std::size_t end = line.find_first_of("|,");
    const std::string_view section = line.substr(0, end);
    // Sections within a frame after its first (a second side data) open lines of their own.
    if (!IsSectionName(section)) {
      ThrowBadLine(file, index, "a line of ffprobe's compact or CSV output, opened by its section's name (frame|...)");
    }
    if (section != "frame") continue;
    if (end == std::string_view::npos) {
      collector.Add({}, index);
      continue;
    }
    collector.Add(ReadFrameCells(file, index, SplitCells(line, line[end])), index);
  }
  return collector.Finish();
}

}  // namespace cutweave::scenes
