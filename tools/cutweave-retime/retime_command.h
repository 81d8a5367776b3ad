// The cutweave-retime command: its options, their parsing and the run.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "tools/cutweave-retime/retime_map.h"

namespace cutweave::retime {

struct RetimeOptions {
  std::string mapPath;
  FromSide from = FromSide::Second;
  bool keepUnmatched = false;
  bool quiet = false;
  std::string input;
  std::string output;  // "-": standard output
  std::optional<int> stream;  // audio: the input's stream, or its main audio stream
  std::optional<int> rate;    // audio: the output's sample rate, or the input's
  std::string keepPitch;      // audio: "atempo" or "rubberband" to keep the pitch when the speed changes; empty: it follows
  std::string gapAudio;       // audio: the target's own track for the scenes the input lacks; empty: silence
};

// The options to run, or the exit status when there is nothing to run: 0
// after --help, 2 after a usage error (message and usage on `err`).
struct ParsedRetimeCommandLine {
  std::optional<RetimeOptions> options;
  int exitStatus = 0;
};

ParsedRetimeCommandLine ParseRetimeCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// Moves the input file onto the other version's timing and writes it whole
// or not at all; the summary goes to standard error unless quiet. Returns the
// exit status: 0, or 1 after "cutweave-retime: MESSAGE" on standard error.
int RunRetime(const RetimeOptions& options);

}  // namespace cutweave::retime
