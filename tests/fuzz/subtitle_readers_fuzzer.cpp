// Fuzz target: cutweave-retime's own readers on arbitrary bytes: the SubRip and SubStation scan before FFmpeg,
// the WebVTT cue rewriter and the map reader. Each either refuses with a sentence or gives a result that
// keeps what it must: every line of a WebVTT file, every event at a line's start.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

#include "tests/fuzz/fuzz_target.h"
#include "tools/cutweave-retime/event_mover.h"
#include "tools/cutweave-retime/retime_map.h"
#include "tools/cutweave-retime/subtitle_scan.h"
#include "tools/cutweave-retime/webvtt_retime.h"

namespace cutweave::fuzz {
namespace {

std::size_t LineCount(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

void CheckScan(std::string_view text, retime::TextSubtitleFormat format) {
  try {
    const retime::SubtitleScan scan = retime::ScanTextSubtitles(text, "in", format);
    if (scan.utf16) return;
    Check(text.find('\0') == std::string_view::npos, "a file with a NUL byte was scanned");
    std::size_t previous = 0;
    for (const std::size_t offset : scan.eventOffsets) {
      Check(offset < text.size(), "an event lies past the end");
      Check(offset == 0 || offset == 3 || text[offset - 1] == '\n' || text[offset - 1] == '\r',
            "an event does not start a line");
      Check(offset >= previous, "the events are out of order");
      previous = offset + 1;
    }
  } catch (const std::runtime_error&) {
  }
}

// Every time moves by a second and no cue is dropped, so every line stays, timing lines rewritten in place.
void CheckWebVtt(std::string_view text) {
  const retime::RetimeMap map = retime::RetimeMap::InMicroseconds({{0, std::int64_t{1} << 50, 1'000'000}});
  retime::EventMover mover(map, false);
  try {
    const std::string moved = retime::RetimeWebVtt(text, "in.vtt", mover);
    Check(mover.Counts().dropped == 0 && mover.Counts().beyondEnd == 0, "a cue within the map was dropped");
    Check(LineCount(moved) == LineCount(text), "moving the cues changed the file's lines");
  } catch (const std::runtime_error&) {
  }
}

void CheckMap(std::string_view text) {
  static const std::string file =
      (std::filesystem::temp_directory_path() / ("cutweave-map-fuzz-" + std::to_string(getpid()) + ".json")).string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  for (const retime::FromSide from : {retime::FromSide::First, retime::FromSide::Second}) {
    try {
      const retime::RetimeMap map = retime::RetimeMap::Read(file, from);
      retime::EventMover mover(map, true);
      for (const std::int64_t ticks : {std::int64_t{0}, std::int64_t{1} << 40, std::int64_t{12'345}})
        static_cast<void>(mover.Move({ticks, ticks + 1000}, 1000));
    } catch (const std::runtime_error&) {
    }
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace cutweave::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: cutweave::fuzz::CheckScan(text, cutweave::retime::TextSubtitleFormat::SubRip); break;
    case 1: cutweave::fuzz::CheckScan(text, cutweave::retime::TextSubtitleFormat::SubStation); break;
    case 2: cutweave::fuzz::CheckWebVtt(text); break;
    default: cutweave::fuzz::CheckMap(text); break;
  }
  return 0;
}
