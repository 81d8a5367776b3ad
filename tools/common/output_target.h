// Where a tool's output goes: a file, written whole or not at all, or standard output for "-".
#pragma once

#include <string>
#include <string_view>

#include "support/output_file.h"

namespace cutweave {

// The output name that stands for standard output.
inline constexpr std::string_view StandardOutputName = "-";

// The output named `name`: standard output for "-", else the file (see
// OutputFile for how a file is replaced). Throws OutputFileError naming it.
OutputFile OpenOutput(const std::string& name);

// Writes `bytes` to the output named `name` and commits it.
void WriteOutput(const std::string& name, std::string_view bytes);

}  // namespace cutweave
