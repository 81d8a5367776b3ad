// The cutweave-retime program: subtitles moved from one version's timing onto the other's.
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/common/signal_cleanup.h"
#include "tools/cutweave-retime/retime_command.h"

int main(int argc, char** argv) {
  // FFmpeg's failures come back as error codes and reach the user as one sentence each.
  av_log_set_level(AV_LOG_ERROR);
  // Ctrl-C or SIGTERM midway leaves no temporary file behind.
  cutweave::RemoveTemporariesOnSignals();
  const auto parsed = cutweave::retime::ParseRetimeCommandLine(argc, argv, stdout, stderr);
  if (!parsed.options) return parsed.exitStatus;
  return cutweave::retime::RunRetime(*parsed.options);
}
