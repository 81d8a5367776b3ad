// Where the run's warnings go.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/cutweave/command_line.h"

namespace cutweave {

// Where a video source's warnings go: standard error, after wiping a progress
// line that may stand there, and nowhere with --quiet.
// Each is also kept, with --quiet too, for the map and the page.
std::function<void(const std::string&)> SourceWarnings(const CutweaveOptions& options);

// Every warning told through SourceWarnings so far, in order, each once, as
// the sentence standard error shows.
std::vector<std::string> WarningsSoFar();

}  // namespace cutweave
