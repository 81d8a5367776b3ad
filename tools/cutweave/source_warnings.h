// Where the run's warnings go.
#pragma once

#include <functional>
#include <string>

#include "tools/cutweave/command_line.h"

namespace cutweave {

// Where a video source's warnings go: standard error, after wiping a progress
// line that may stand there, and nowhere with --quiet.
std::function<void(const std::string&)> SourceWarnings(const CutweaveOptions& options);

}  // namespace cutweave
