// A workaround for AviSynth+'s extra release of a 2.5 function's clip arguments: the module lends it references.
//
// Measured with AviSynth+ 3.7.5 on Linux x86-64 (docs/avisynthplus.md):
// after a 2.5 function returns normally, the host releases each clip of the
// function's argument array once more by hand (FilterConstructor's
// InstantiateFilter), which balances only an ABI whose callee destroys its
// by-value arguments (MSVC's). Built with GCC or Clang, every clip argument
// would end one reference short: a source used in two calls is freed while
// still in use. So the module adds one reference to each clip argument that
// it never releases itself, for the host's release to take.
//
// Pinned by the RealHost tests (tests/avisynthplus/real_host_test.cpp):
// without the lent references SourcesHeldByTheCallerOutliveTheComparisonClip
// and InvokeTakesCostsByPositionAndByName find sources freed early and
// EvalOfAScriptWithItsOwnSources aborts inside the host. Remove both
// functions when a host version drops that release for such builds: the
// same tests then find sources that outlive their last holder.
#pragma once

#include "host/plugin_interface.h"

namespace cutweave {

// True in AviSynth+'s 2.5 compatibility environment, in a module not built
// with MSVC: there the host releases clip arguments once more. The question
// is AviSynth+'s own ManageCache key MC_QueryAvs25 (0xFFFF0200 in its
// avs_core/core/internal.h), to which that environment answers 1 and every
// other host null.
bool HostReleasesClipArgumentsAgain(IScriptEnvironment* env);

// Leaks on purpose one reference to each clip of the argument array `args`,
// for the host's extra release to take. Only where
// HostReleasesClipArgumentsAgain holds, and only as the last step of a call
// that succeeds: after a call that throws the host releases nothing.
void LendReferencesForHostRelease(const AVSValue& args) noexcept;

}  // namespace cutweave
