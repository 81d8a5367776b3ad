// Reads the Cutweave function's argument array.
#include "avisynthplus/call_arguments.h"

#include "avisynthplus/messages.h"
#include "cutweave/alignment.h"

namespace cutweave::avisynthplus {
namespace {

// Positions in the argument array, in signature order.
enum ArgumentPosition : int {
  FirstFileArgument,
  SecondFileArgument,
  FirstClipArgument,
  SecondClipArgument,
  SkipCostArgument,
  MergeCostArgument,
  ByTimeArgument,
  FirstTimestampsArgument,
  SecondTimestampsArgument,
  ReportArgument,
};

// A file name that may be left out, but not given empty.
std::optional<std::string> OptionalFileName(const AVSValue& value, const char* name) {
  if (!value.Defined()) return std::nullopt;
  std::string text = value.AsString("");
  if (text.empty()) throw CallError(std::string(name) + " must name a file.");
  return text;
}

}  // namespace

CallArguments ReadCallArguments(const AVSValue& args) {
  CallArguments arguments;
  arguments.firstScenes = args[FirstFileArgument].AsString("");
  arguments.secondScenes = args[SecondFileArgument].AsString("");
  arguments.first = args[FirstClipArgument].AsClip();
  arguments.second = args[SecondClipArgument].AsClip();
  // The host's signature check keeps scripts from passing no clip; a host
  // program calling through Invoke with a null one gets an error, not a crash.
  if (!arguments.first || !arguments.second) throw CallError("both clip arguments must hold a clip.");
  arguments.skipcost = args[SkipCostArgument].AsInt(DefaultSkipCost);
  arguments.mergecost = args[MergeCostArgument].AsInt(DefaultMergeCost);
  arguments.firstTimestamps = OptionalFileName(args[FirstTimestampsArgument], "firsttimestamps");
  arguments.secondTimestamps = OptionalFileName(args[SecondTimestampsArgument], "secondtimestamps");
  arguments.byTime = args[ByTimeArgument].AsBool(false) || arguments.firstTimestamps || arguments.secondTimestamps;
  arguments.report = OptionalFileName(args[ReportArgument], "report");
  return arguments;
}

}  // namespace cutweave::avisynthplus
