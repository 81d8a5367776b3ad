// AviSynth+'s extra release of a 2.5 function's clip arguments, and the references the module lends it.
#pragma once

#include "host/plugin_interface.h"

namespace cutweave {

// True when `env` is AviSynth+'s 2.5 compatibility environment and the module
// was built for a C++ ABI whose caller destroys by-value arguments (every
// compiler but MSVC's). That host releases each clip of a 2.5 function's
// argument array once more after the function returns normally, which is
// right only where the callee destroys its arguments; elsewhere every clip
// passed to a successful call would end one reference short.
bool HostReleasesClipArgumentsAgain(IScriptEnvironment* env);

// Adds one reference, never released by the module, to each clip of the
// argument array `args`, for the host's extra release to take. Call it only
// when HostReleasesClipArgumentsAgain holds, and only as the last step of a
// call that succeeds: a call that throws gets no extra release.
void LendReferencesForHostRelease(const AVSValue& args) noexcept;

}  // namespace cutweave
