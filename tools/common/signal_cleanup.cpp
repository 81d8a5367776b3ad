// The handler: remove, restore the default action, raise the signal again.
#include "tools/common/signal_cleanup.h"

#include <signal.h>

#include <initializer_list>

#include "support/temporary_files.h"

namespace cutweave {
namespace {

void RemoveTemporariesAndEnd(int signal) {
  RemoveNotedTemporaries();
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  sigaction(signal, &defaults, nullptr);
  raise(signal);
}

}  // namespace

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    // A signal the shell told the program to ignore (nohup, a background job's SIGINT) stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace cutweave
