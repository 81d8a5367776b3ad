// Ctrl-C, SIGTERM and a closed terminal end a tool's run without leaving its temporary files behind.
#pragma once

namespace cutweave {

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the noted
// temporaries (see support/temporary_files.h) and then end the process by
// the same signal, so that its exit status still tells of it.
void RemoveTemporariesOnSignals();

}  // namespace cutweave
