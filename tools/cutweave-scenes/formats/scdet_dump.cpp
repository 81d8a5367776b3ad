// ffmpeg scdet output: "lavfi.scd.time=SECONDS" (metadata filter, ffprobe) or "lavfi.scd.time: SECONDS" (log).
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <cmath>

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

}  // namespace

CutList ReadScdetDump(const TextFile& file, std::optional<double> fps) {
  if (!fps) throw ToolError(NeedsFpsMessage(file.path()));
  CutList list;
  for (std::size_t index = 0; index < file.lineCount(); ++index) {
    if (file.line(index).find(kTimeKey) == std::string_view::npos) continue;
    const std::optional<double> seconds = ParseSeconds(TimeText(file.line(index)));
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
