// The Cutweave function's arguments as AviSynth+ passes them, read and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "avisynthplus/avisynth_interface.h"
#include "cutweave/script_function.h"

namespace cutweave::avisynthplus {

// The common arguments, then the report's name as the VapourSynth module
// takes it, optional and by name.
inline constexpr auto CutweaveSignature = SignatureWith("[report]s");

// Everything a call gives, checked.
struct CallArguments {
  std::string firstScenes;
  std::string secondScenes;
  PClip first;
  PClip second;
  std::int32_t skipcost = 0;
  std::int32_t mergecost = 0;
  bool byTime = false;  // bytime=true, or a timestamp file named
  std::optional<std::string> firstTimestamps;
  std::optional<std::string> secondTimestamps;
  std::optional<std::string> report;  // nothing: the 2.5 module's "cutweave.txt"
};

// Reads the argument array of one call from a host of `interfaceVersion`.
// Throws CallError for a missing clip, a cost outside 32 bits (from
// interface 11 on, a script's integers are 64-bit) and an empty report or
// timestamp file name.
CallArguments ReadCallArguments(const AVSValue& args, int interfaceVersion);

}  // namespace cutweave::avisynthplus
