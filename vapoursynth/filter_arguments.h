// The Cutweave filter's arguments, taken from VapourSynth's argument map and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <VapourSynth4.h>

#include "vapoursynth/references.h"

namespace cutweave::vapoursynth {

// The filter's name, which starts every message it raises.
inline constexpr const char* FilterName = "Cutweave";

// The argument list VapourSynth checks a call against, and what it returns.
inline constexpr const char* FilterArgumentList =
    "first:vnode;second:vnode;first_scenes:data;second_scenes:data;"
    "skipcost:int:opt;mergecost:int:opt;report:data:opt;"
    "bytime:int:opt;first_timestamps:data:opt;second_timestamps:data:opt;"
    "pictures:int:opt;pictureweight:int:opt;";
inline constexpr const char* FilterReturnType = "clip:vnode;";

// A call that cannot make a comparison clip; the message is the whole
// sentence the script sees, starting with the filter's name.
class FilterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Cutweave: " followed by `sentence`.
std::string FilterMessage(const std::string& sentence);

// Everything a call of the filter gives, checked: both clips, the two
// scene-list file names, the costs within 32 bits, the report's file name,
// and whether to align by duration, with each clip's timestamp file if named.
struct FilterArguments {
  NodeReference first;
  NodeReference second;
  std::string firstScenes;
  std::string secondScenes;
  std::int32_t skipcost = 0;
  std::int32_t mergecost = 0;
  std::string report;
  bool byTime = false;  // bytime given as 1, or a timestamp file named
  std::optional<std::string> firstTimestamps;
  std::optional<std::string> secondTimestamps;
  bool pictures = false;  // pictures given as 1: the alignment weighs the scenes' middle frames too
  std::int32_t pictureWeight = 0;
};

// Reads the call's arguments; the costs and the report default as in the
// AviSynth plug-in. Throws FilterError for a cost outside 32 bits, a bytime
// or pictures other than 0 or 1, an empty timestamp file name, a picture
// weight outside 0 to MaxPictureWeight, and pictures with bytime.
FilterArguments ReadFilterArguments(const VSMap* in, const VSAPI* vsapi);

}  // namespace cutweave::vapoursynth
