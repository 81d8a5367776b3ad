// Where the run's warnings go.
#include "tools/cutweave/source_warnings.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "tools/common/diagnostics.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {

namespace {

// A video file's decoder may warn from its own thread.
std::mutex toldMutex;
std::vector<std::string> told;

void Keep(const std::string& text) {
  const std::string sentence = Sentence(text);
  const std::lock_guard lock(toldMutex);
  if (std::find(told.begin(), told.end(), sentence) == told.end()) told.push_back(sentence);
}

}  // namespace

std::function<void(const std::string&)> SourceWarnings(const CutweaveOptions& options) {
  if (options.quiet) return [](const std::string& text) { Keep(text); };
  return [](const std::string& text) {
    Keep(text);
    PrintWarning(stderr, CommandName, text);
  };
}

std::vector<std::string> WarningsSoFar() {
  const std::lock_guard lock(toldMutex);
  return told;
}

}  // namespace cutweave
