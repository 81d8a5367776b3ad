// What a SubRip or SubStation file's own lines say before FFmpeg reads it: its events, and bytes no reader can take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cutweave::retime {

enum class TextSubtitleFormat { SubRip, SubStation };

// The latest time an event may have, in hours: far beyond any programme,
// and well inside what the mover's arithmetic holds.
inline constexpr std::int64_t MaxSubtitleHours = 100'000;

// The events a file's lines announce, for telling whether FFmpeg's reader
// took them all.
struct SubtitleScan {
  std::vector<std::size_t> eventOffsets;  // where each SubRip timing line or SubStation Dialogue line begins
  bool utf16 = false;                     // a UTF-16 file (by its byte-order mark), which FFmpeg converts; not scanned
  bool blank = true;                      // nothing but white space
};

// Scans `bytes`, the file `name`. Throws std::runtime_error naming the file
// and line for a NUL byte (FFmpeg's readers stop there, and the events after
// it would be lost without a word) and for an event time beyond
// MaxSubtitleHours or with a field of more than nine digits, checked before
// any reader converts it.
SubtitleScan ScanTextSubtitles(std::string_view bytes, const std::string& name, TextSubtitleFormat format);

// The line, counted from 1, that holds the byte at `offset`.
std::size_t LineAt(std::string_view bytes, std::size_t offset);

}  // namespace cutweave::retime
