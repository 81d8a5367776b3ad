// The plug-in as the command calls it: where its module is, how its messages read, and the Cutweave call itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/script_environment.h"
#include "tools/cutweave/clip_timing.h"
#include "tools/cutweave/command_line.h"

namespace cutweave {

// The plug-in begins its own messages with "Cutweave: " for scripts; the
// command puts its own name in front, once.
inline constexpr std::string_view MessagePrefixOfPlugin = "Cutweave: ";

// `message` without the plug-in's prefix, its first letter made a capital.
std::string WithoutPluginPrefix(std::string message);

// The module built beside this program, or installed with it, found through
// the program's own path so that the command works from any directory.
// Throws CommandError when the program's own directory cannot be found.
std::string DefaultPluginPath();

// How the two clips' frame times reach the plug-in when aligning by time.
struct TimedClips {
  ClipTiming first;
  ClipTiming second;
};

// The comparison clip of Cutweave(firstScenes, secondScenes, first, second)
// with the costs the options give and, with `timed`, bytime=true and the
// clips' timestamp files. Throws CommandError when the call gives no clip.
PClip EvaluateCutweave(ScriptEnvironment& env, const CutweaveOptions& options, const std::string& firstScenes,
                       const std::string& secondScenes, const PClip& first, const PClip& second,
                       const std::optional<TimedClips>& timed);

}  // namespace cutweave
