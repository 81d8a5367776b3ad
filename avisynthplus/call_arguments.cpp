// Reads the Cutweave function's argument array.
#include "avisynthplus/call_arguments.h"

#include <limits>
#include <string>

#include "avisynthplus/messages.h"
#include "cutweave/alignment.h"
#include "cutweave/pictures.h"

namespace cutweave::avisynthplus {
namespace {

// Positions of the module's own arguments, after the common ones.
enum OwnArgument : int {
  ReportArgument = CommonArgumentCount,
  PicturesArgument,
  PictureWeightArgument,
};

// A file name that may be left out, but not given empty.
std::optional<std::string> OptionalFileName(const AVSValue& value, const char* name) {
  if (!value.Defined()) return std::nullopt;
  std::string text = value.AsString("");
  if (text.empty()) throw CallError(std::string(name) + " must name a file.");
  return text;
}

// From interface 11 on, an integer may be 64-bit, and AsInt would cut it to
// 32 bits without a word, silently changing the alignment; before 11 there
// are no such integers, nor the AsLong that reads them.
std::int32_t CostArgument(const AVSValue& value, const char* name, std::int32_t fallback, int interfaceVersion) {
  if (interfaceVersion < LongIntegerInterfaceVersion) return value.AsInt(fallback);
  const std::int64_t cost = value.AsLong(fallback);
  if (cost < std::numeric_limits<std::int32_t>::min() || cost > std::numeric_limits<std::int32_t>::max()) {
    throw CallError(std::string(name) + " " + std::to_string(cost) + " is outside the range of 32-bit integers.");
  }
  return static_cast<std::int32_t>(cost);
}

}  // namespace

CallArguments ReadCallArguments(const AVSValue& args, int interfaceVersion) {
  CallArguments arguments;
  arguments.firstScenes = args[FirstFileArgument].AsString("");
  arguments.secondScenes = args[SecondFileArgument].AsString("");
  arguments.first = args[FirstClipArgument].AsClip();
  arguments.second = args[SecondClipArgument].AsClip();
  // The host's signature check keeps scripts from passing no clip; a host
  // program calling through Invoke with a null one gets an error, not a crash.
  if (!arguments.first || !arguments.second) throw CallError("both clip arguments must hold a clip.");
  arguments.skipcost = CostArgument(args[SkipCostArgument], "skipcost", DefaultSkipCost, interfaceVersion);
  arguments.mergecost = CostArgument(args[MergeCostArgument], "mergecost", DefaultMergeCost, interfaceVersion);
  arguments.firstTimestamps = OptionalFileName(args[FirstTimestampsArgument], "firsttimestamps");
  arguments.secondTimestamps = OptionalFileName(args[SecondTimestampsArgument], "secondtimestamps");
  arguments.byTime = args[ByTimeArgument].AsBool(false) || arguments.firstTimestamps || arguments.secondTimestamps;
  arguments.report = OptionalFileName(args[ReportArgument], "report");
  arguments.pictures = args[PicturesArgument].AsBool(false);
  arguments.pictureWeight =
      CostArgument(args[PictureWeightArgument], "pictureweight", DefaultPictureWeight, interfaceVersion);
  if (arguments.pictureWeight < 0 || arguments.pictureWeight > MaxPictureWeight) {
    throw CallError("pictureweight " + std::to_string(arguments.pictureWeight) + " lies outside 0 to " +
                    std::to_string(MaxPictureWeight) + ".");
  }
  if (arguments.pictures && arguments.byTime)
    throw CallError("pictures=true aligns by frame counts and cannot be combined with bytime or timestamp files.");
  return arguments;
}

}  // namespace cutweave::avisynthplus
