// The cutweave command line: its options and their parsing.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "tools/cutweave/clip_source.h"
#include "tools/cutweave/clip_timing.h"

namespace cutweave {

// How many frames beyond the length difference --refine searches when not given.
inline constexpr int DefaultRefineFrames = 3;

// One run of the command, as the command line asks for it.
struct CutweaveOptions {
  std::string firstScenes;
  std::string secondScenes;
  std::optional<int> skipcost;   // passed by name only when given
  std::optional<int> mergecost;  // passed by name only when given
  ClipSource firstClip;
  ClipSource secondClip;
  bool secondClipNative = false;  // a video file as second clip keeps its own size rather than the first's
  std::string y4mPath;     // empty: no frame is rendered; "-": standard output
  std::string pluginPath;  // empty: the module beside the program
  std::string mapPath;     // empty: no map; JSON for a name ending in .json, CSV otherwise
  std::string htmlFolder;  // empty: no HTML report
  std::string sheetPath;   // empty: no contact sheet
  bool quiet = false;
  bool alignByTime = false;  // --align-by time: scenes weigh by duration, not frame count
  bool alignByAuto = false;  // --align-by auto: the run chooses frames or time, and says which
  ClipTimingOptions firstTiming;   // --first-fps, --first-timestamps
  ClipTimingOptions secondTiming;  // --second-fps, --second-timestamps
  bool pictures = false;             // --pictures: the alignment weighs the pictures too
  std::optional<int> pictureWeight;  // --picture-weight, passed by name only when given
  int refineFrames = DefaultRefineFrames;  // --refine
};

// The options to run, or, when there is nothing to run, the exit status:
// 0 after --help (usage on `out`), 2 after a usage error ("cutweave: MESSAGE"
// and the usage on `err`).
struct ParsedCommandLine {
  std::optional<CutweaveOptions> options;
  int exitStatus = 0;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace cutweave
