// The cutweave command: runs the Cutweave plug-in like a one-line script, without a frame server.
#include <cstdio>

#include "tools/cutweave/command_line.h"
#include "tools/cutweave/run.h"

int main(int argc, char** argv) {
  const auto parsed = cutweave::ParseCommandLine(argc, argv, stdout, stderr);
  if (!parsed.options) return parsed.exitStatus;
  return cutweave::RunCutweave(*parsed.options);
}
