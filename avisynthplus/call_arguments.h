// The Cutweave function's arguments as AviSynth+ passes them, read and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "avisynthplus/avisynth_interface.h"
#include "cutweave/script_function.h"

namespace cutweave::avisynthplus {

// The common arguments, then the report's name as the VapourSynth module
// takes it, optional and by name; then, as the 2.5 module takes them, the
// alignment that weighs the pictures and their weight.
inline constexpr auto CutweaveSignature = SignatureWith("[report]s[pictures]b[pictureweight]i");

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
  bool pictures = false;              // pictures=true: the scenes' middle frames weigh too
  std::int32_t pictureWeight = 0;
};

// Reads the argument array of one call from a host of `interfaceVersion`.
// Throws CallError for a missing clip, a cost outside 32 bits (from
// interface 11 on, a script's integers are 64-bit) and an empty report or
// timestamp file name, a picture weight outside 0 to MaxPictureWeight and
// pictures=true with alignment by time.
CallArguments ReadCallArguments(const AVSValue& args, int interfaceVersion);

}  // namespace cutweave::avisynthplus
