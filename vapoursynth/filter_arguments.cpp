// Reads and checks the Cutweave filter's arguments.
#include "vapoursynth/filter_arguments.h"

#include <limits>
#include <string>

#include "cutweave/alignment.h"
#include "cutweave/pictures.h"
#include "cutweave/report.h"

namespace cutweave::vapoursynth {
namespace {

// A data argument as text; absent optional ones give `fallback`.
std::string TextArgument(const VSMap* in, const char* key, const std::string& fallback, const VSAPI* vsapi) {
  int error = 0;
  const char* data = vsapi->mapGetData(in, key, 0, &error);
  if (error != 0) return fallback;
  const int size = vsapi->mapGetDataSize(in, key, 0, &error);
  return std::string(data, static_cast<std::size_t>(size));
}

// VapourSynth's integers are 64-bit; the alignment's costs are 32-bit, and a
// cost cut to fit would silently change the alignment.
std::int32_t CostArgument(const VSMap* in, const char* key, std::int32_t fallback, const VSAPI* vsapi) {
  int error = 0;
  const std::int64_t value = vsapi->mapGetInt(in, key, 0, &error);
  if (error != 0) return fallback;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    throw FilterError(FilterMessage(std::string(key) + " " + std::to_string(value) +
                                    " is outside the range of 32-bit integers."));
  }
  return static_cast<std::int32_t>(value);
}

// VapourSynth has no booleans; a flag is 0 or 1, and any other number is
// more likely a slip (a frame rate, say) than a wish for true.
bool FlagArgument(const VSMap* in, const char* key, const VSAPI* vsapi) {
  int error = 0;
  const std::int64_t value = vsapi->mapGetInt(in, key, 0, &error);
  if (error != 0) return false;
  if (value != 0 && value != 1)
    throw FilterError(FilterMessage(std::string(key) + " " + std::to_string(value) + " must be 0 or 1."));
  return value == 1;
}

// A file name that may be left out, but not given empty.
std::optional<std::string> OptionalFileArgument(const VSMap* in, const char* key, const VSAPI* vsapi) {
  if (vsapi->mapNumElements(in, key) <= 0) return std::nullopt;
  std::string name = TextArgument(in, key, "", vsapi);
  if (name.empty()) throw FilterError(FilterMessage(std::string(key) + " must name a file."));
  return name;
}

NodeReference NodeArgument(const VSMap* in, const char* key, const VSAPI* vsapi) {
  return NodeReference(vsapi->mapGetNode(in, key, 0, nullptr), NodeRelease{vsapi});
}

}  // namespace

std::string FilterMessage(const std::string& sentence) { return std::string(FilterName) + ": " + sentence; }

FilterArguments ReadFilterArguments(const VSMap* in, const VSAPI* vsapi) {
  FilterArguments arguments;
  arguments.first = NodeArgument(in, "first", vsapi);
  arguments.second = NodeArgument(in, "second", vsapi);
  arguments.firstScenes = TextArgument(in, "first_scenes", "", vsapi);
  arguments.secondScenes = TextArgument(in, "second_scenes", "", vsapi);
  arguments.skipcost = CostArgument(in, "skipcost", DefaultSkipCost, vsapi);
  arguments.mergecost = CostArgument(in, "mergecost", DefaultMergeCost, vsapi);
  arguments.report = TextArgument(in, "report", ReportFileName, vsapi);
  // A timestamp file is given to align by time, as in the AviSynth plug-in.
  arguments.firstTimestamps = OptionalFileArgument(in, "first_timestamps", vsapi);
  arguments.secondTimestamps = OptionalFileArgument(in, "second_timestamps", vsapi);
  arguments.byTime = FlagArgument(in, "bytime", vsapi) || arguments.firstTimestamps || arguments.secondTimestamps;
  arguments.pictures = FlagArgument(in, "pictures", vsapi);
  arguments.pictureWeight = CostArgument(in, "pictureweight", DefaultPictureWeight, vsapi);
  if (arguments.pictureWeight < 0 || arguments.pictureWeight > MaxPictureWeight) {
    throw FilterError(FilterMessage("pictureweight " + std::to_string(arguments.pictureWeight) +
                                    " lies outside 0 to " + std::to_string(MaxPictureWeight) + "."));
  }
  if (arguments.pictures && arguments.byTime) {
    throw FilterError(FilterMessage(
        "pictures=1 aligns by frame counts and cannot be combined with bytime or timestamp files."));
  }
  return arguments;
}

}  // namespace cutweave::vapoursynth
