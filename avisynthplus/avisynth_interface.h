// AviSynth+'s own C++ interface, as the installed host's header declares it.
#pragma once

// The header is the host's, included from its install prefix; it is not
// written to this project's warning level, so the build includes it as a
// system header.
#include <avisynth.h>

namespace cutweave::avisynthplus {

// The oldest interface the module runs on: frames whose properties can be
// made writable without copying pixels (MakePropertyWritable) came with 9.
inline constexpr int RequiredInterfaceVersion = 9;

// From this interface on, a script's integers may be 64-bit (AsLong).
inline constexpr int LongIntegerInterfaceVersion = 11;

// From this interface on, a text property can be marked as UTF-8 text
// rather than bytes of no stated kind, as VapourSynth marks it.
inline constexpr int TextHintInterfaceVersion = 11;

}  // namespace cutweave::avisynthplus
