// One run of the cutweave command: load the plug-in, evaluate the Cutweave call, write what comes out.
#pragma once

#include "tools/cutweave/command_line.h"

namespace cutweave {

// Runs the options and returns the exit status: 0 on success, 1 after
// printing "cutweave: MESSAGE" on standard error for a script error or a
// failed read or write.
int RunCutweave(const CutweaveOptions& options);

}  // namespace cutweave
