// PySceneDetect scene lists: an optional "Timecode List:" line, a header row, one row per scene.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <algorithm>
#include <optional>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/numbers.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

constexpr std::string_view kStartColumn = "Start Frame";
constexpr std::string_view kEndColumn = "End Frame";
// Before 0.5 the list had one row per scene start under "scene,timecode,frame,time (ms)",
// counting from 0 and written as a decimal ("201.000000").
constexpr std::string_view kOldStartColumn = "frame";

std::vector<std::string_view> SplitCells(std::string_view row) {
  std::vector<std::string_view> cells;
  while (true) {
    const std::size_t comma = row.find(',');
    std::string_view cell = TrimBlanks(row.substr(0, comma));
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
    cells.push_back(cell);
    if (comma == std::string_view::npos) return cells;
    row.remove_prefix(comma + 1);
  }
}

std::optional<std::size_t> ColumnOf(const std::vector<std::string_view>& header, std::string_view name) {
  const auto found = std::find(header.begin(), header.end(), name);
  if (found == header.end()) return std::nullopt;
  return static_cast<std::size_t>(found - header.begin());
}

struct Layout {
  std::size_t startColumn;
  std::optional<std::size_t> endColumn;
  bool oldLayout;
};

Layout LayoutOf(const TextFile& file, std::size_t headerIndex) {
  const std::vector<std::string_view> header = SplitCells(file.Line(headerIndex));
  if (const std::optional<std::size_t> start = ColumnOf(header, kStartColumn)) {
    return {*start, ColumnOf(header, kEndColumn), false};
  }
  if (const std::optional<std::size_t> start = ColumnOf(header, kOldStartColumn)) {
    return {*start, std::nullopt, true};
  }
  throw ToolError(MissingColumnMessage(file.Path(), headerIndex + 1, kStartColumn));
}

std::string_view CellOrThrow(const TextFile& file, std::size_t index, const std::vector<std::string_view>& cells,
                             std::size_t column, std::string_view expected) {
  if (column >= cells.size()) ThrowBadLine(file, index, expected);
  return cells[column];
}

}  // namespace

CutList ReadPySceneDetectCsv(const TextFile& file) {
  std::size_t index = NextNonBlankLine(file, 0);
  if (index < file.LineCount() && TrimBlanks(file.Line(index)).starts_with("Timecode List:")) {
    index = NextNonBlankLine(file, index + 1);
  }
  if (index == file.LineCount()) throw ToolError(MissingColumnMessage(file.Path(), index, kStartColumn));
  const Layout layout = LayoutOf(file, index);

  std::vector<std::int64_t> starts;
  std::optional<std::int64_t> lastEnd;
  // The rows end at the first blank line: older layouts append a timecode list after one.
  for (++index; index < file.LineCount() && !TrimBlanks(file.Line(index)).empty(); ++index) {
    const std::vector<std::string_view> cells = SplitCells(file.Line(index));
    const std::string_view start =
        CellOrThrow(file, index, cells, layout.startColumn, "a scene row with a start frame");
    if (layout.oldLayout) {
      const std::optional<std::int64_t> frame = ParseWholeDecimal(start);
      if (!frame) throw ToolError(BadLineMessage(file.Path(), index + 1, "a whole start frame", start));
      starts.push_back(*frame);
    } else {
      starts.push_back(FrameNumberOrThrow(file, index, start, "a start frame"));
    }
    if (layout.endColumn) {
      const std::string_view end = CellOrThrow(file, index, cells, *layout.endColumn, "a scene row with an end frame");
      lastEnd = std::max(lastEnd.value_or(0), FrameNumberOrThrow(file, index, end, "an end frame"));
    }
  }

  // From 0.6 on, starts count from 1 and ends are inclusive; 0.5 counted
  // starts from 0 with exclusive ends. The first scene starts at the first
  // frame, so a 0 among the starts tells the older numbering; either way the
  // last end is the number of frames covered.
  const bool fromOne = !layout.oldLayout && std::find(starts.begin(), starts.end(), 0) == starts.end();
  CutList list;
  list.frameCount = lastEnd;
  for (const std::int64_t start : starts) list.cuts.push_back(fromOne ? start - 1 : start);
  return list;
}

}  // namespace cutweave::scenes
