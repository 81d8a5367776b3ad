// Where the run's warnings go.
#include "tools/cutweave/source_warnings.h"

#include <cstdio>

#include "tools/common/diagnostics.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {

std::function<void(const std::string&)> SourceWarnings(const CutweaveOptions& options) {
  if (options.quiet) return [](const std::string&) {};
  return [](const std::string& text) { PrintWarning(stderr, CommandName, text); };
}

}  // namespace cutweave
