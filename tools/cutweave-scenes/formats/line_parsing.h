// Helpers the format readers share: skipping blank lines and reading a number or failing with the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/cutweave-scenes/text_file.h"

namespace cutweave::scenes {

// The index of the first line at or after `index` that holds more than blanks,
// or file.LineCount() when there is none.
std::size_t NextNonBlankLine(const TextFile& file, std::size_t index);

// `text` as a frame number; throws ToolError naming line `index` and `expected` otherwise.
std::int64_t FrameNumberOrThrow(const TextFile& file, std::size_t index, std::string_view text,
                                std::string_view expected);

// Throws ToolError naming line `index`, what was `expected` there and the line itself.
[[noreturn]] void ThrowBadLine(const TextFile& file, std::size_t index, std::string_view expected);

}  // namespace cutweave::scenes
