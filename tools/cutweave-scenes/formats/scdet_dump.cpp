// ffmpeg scdet output: "lavfi.scd.time=SECONDS" (metadata filter, ffprobe) or "lavfi.scd.time: SECONDS" (log), by frame number where the dump has one.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <cmath>
#include <utility>
#include <vector>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/numbers.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

constexpr std::string_view kTimeKey = "lavfi.scd.time";
constexpr std::string_view kExpectedTime = "a time in seconds from 0 after lavfi.scd.time";

// The text of the time after the key and its "=" or ":", up to the next blank
// or comma; empty when the line has no time.
std::string_view TimeText(std::string_view line) {
  const std::size_t key = line.find(kTimeKey);
  if (key == std::string_view::npos) return {};
  std::string_view rest = line.substr(key + kTimeKey.size());
  if (rest.empty() || (rest[0] != '=' && rest[0] != ':')) return {};
  rest = TrimBlanks(rest.substr(1));
  return rest.substr(0, rest.find_first_of(" \t,"));
}

constexpr std::string_view kFrameKey = "frame:";

// The metadata filter's "frame:N pts:... pts_time:..." line heads each
// frame's keys; N counts the frames the filter saw, from 0.
std::optional<std::int64_t> FrameNumber(std::string_view line) {
  line = TrimBlanks(line);
  if (!line.starts_with(kFrameKey)) return std::nullopt;
  const std::vector<std::string_view> fields = SplitBlanks(line.substr(kFrameKey.size()));
  if (fields.empty()) return std::nullopt;
  return ParseFrameNumber(fields[0]);
}

}  // namespace

// Times are converted only for a dump without frame numbers: they are
// presentation times, which -copyts and variable rates move away from the
// frame count, whereas the frame number is the frame itself.
CutList ReadScdetDump(const TextFile& file, std::optional<double> fps) {
  CutList list;
  // The frame number of the latest "frame:N" line not yet used; -1 for none.
  std::int64_t heading = -1;
  for (std::size_t index = 0; index < file.LineCount(); ++index) {
    if (const std::optional<std::int64_t> number = FrameNumber(file.Line(index))) {
      heading = *number;
      continue;
    }
    if (file.Line(index).find(kTimeKey) == std::string_view::npos) continue;
    if (heading >= 0) {
      list.cuts.push_back(std::exchange(heading, -1));
      continue;
    }
    if (!fps) throw ToolError(NeedsFpsMessage(file.Path()));
    const std::optional<double> seconds = ParseSeconds(TimeText(file.Line(index)));
    if (!seconds) ThrowBadLine(file, index, kExpectedTime);
    // Times are presentation times, which ffmpeg prints rounded to a few
    // digits, so the nearest frame is the one meant.
    const double frame = std::round(*seconds * *fps);
    // 2^62 keeps the conversion exact and leaves room for the range checks after it.
    if (!(frame >= 0) || frame > 0x1p62) ThrowBadLine(file, index, kExpectedTime);
    list.cuts.push_back(static_cast<std::int64_t>(frame));
  }
  return list;
}

}  // namespace cutweave::scenes
