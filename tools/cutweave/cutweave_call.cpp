// The plug-in as the command calls it: where its module is, how its messages read, and the Cutweave call itself.
#include "tools/cutweave/cutweave_call.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/common/module_place.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

constexpr const char* kModuleFileName = "cutweave.so";

}  // namespace

std::string DefaultPluginPath() {
  std::error_code error;
  const std::filesystem::path path = ProgramModulePath(kModuleFileName, error);
  if (error)
    throw CommandError("Cannot find the directory of this program (" + error.message() +
                       "); name the plug-in module with --plugin.");
  return path.string();
}

std::string WithoutPluginPrefix(std::string message) {
  constexpr std::string_view prefix = MessagePrefixOfPlugin;
  if (!message.starts_with(prefix)) return message;
  message.erase(0, prefix.size());
  if (!message.empty() && message[0] >= 'a' && message[0] <= 'z') message[0] = static_cast<char>(message[0] - 'a' + 'A');
  return message;
}

PClip EvaluateCutweave(ScriptEnvironment& env, const CutweaveOptions& options, const std::string& firstScenes,
                       const std::string& secondScenes, const PClip& first, const PClip& second,
                       const std::optional<TimedClips>& timed) {
  std::vector<AVSValue> args{firstScenes.c_str(), secondScenes.c_str(), first, second};
  std::vector<const char*> names(args.size(), nullptr);
  for (const auto& [name, cost] : {std::pair{"skipcost", options.skipcost}, std::pair{"mergecost", options.mergecost}}) {
    if (!cost) continue;
    args.emplace_back(*cost);
    names.push_back(name);
  }
  if (timed) {
    args.emplace_back(true);
    names.push_back("bytime");
    for (const auto& [name, file] : {std::pair{"firsttimestamps", &timed->first.timestampFile},
                                     std::pair{"secondtimestamps", &timed->second.timestampFile}}) {
      if (file->empty()) continue;
      args.emplace_back(file->c_str());
      names.push_back(name);
    }
  }
  if (options.pictures) {
    args.emplace_back(true);
    names.push_back("pictures");
    if (options.pictureWeight) {
      args.emplace_back(*options.pictureWeight);
      names.push_back("pictureweight");
    }
  }
  PClip result = env.Invoke("Cutweave", ArrayOf(args), names.data()).AsClip();
  if (!result) throw CommandError("The Cutweave call gave no clip.");
  return result;
}

}  // namespace cutweave
