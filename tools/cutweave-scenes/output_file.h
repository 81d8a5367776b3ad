// Writing the scene list to standard output or, atomically, to a file.
#pragma once

#include <string>
#include <string_view>

namespace cutweave::scenes {

// The name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Writes `text` to standard output when `path` is "-", else to a temporary
// file beside `path` that then replaces it, so that readers see the old file
// or the whole new one. Throws ToolError naming the file when writing fails;
// the temporary file is then removed.
void WriteOutput(const std::string& path, std::string_view text);

}  // namespace cutweave::scenes
