// The cutweave command: runs the Cutweave plug-in like a one-line script, without a frame server.
#include <csignal>
#include <cstdio>

#include "tools/common/signal_cleanup.h"
#include "tools/cutweave/command_line.h"
#include "tools/cutweave/run.h"

int main(int argc, char** argv) {
  // A file-size limit then fails the write with a message instead of killing the command.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl-C or SIGTERM midway leaves no temporary file, scratch folder or copy behind.
  cutweave::RemoveTemporariesOnSignals();
  const auto parsed = cutweave::ParseCommandLine(argc, argv, stdout, stderr);
  if (!parsed.options) return parsed.exitStatus;
  return cutweave::RunCutweave(*parsed.options);
}
