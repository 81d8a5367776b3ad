// The frame times of the command's two clips for alignment by time: from an option, a timestamp file or the source.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "cutweave/frame_timing.h"
#include "host/plugin_interface.h"

namespace cutweave {

// A frame rate N/D as --first-fps and --second-fps give it.
struct FrameRate {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

// What the command line says of one clip's times.
struct ClipTimingOptions {
  std::optional<FrameRate> fps;  // overrides the source's rate
  std::string timestampFile;     // a Matroska v1 or v2 file; overrides both
};

// One clip's times as the plug-in gets them: a timestamp file to name in
// the call, or none, when the clip's own constant rate is right.
struct ClipTiming {
  std::string timestampFile;  // empty: the clip's VideoInfo rate
  std::string description;    // how the times came about, for messages
  bool fromTimestamps = false;  // a timestamp file given, or a variable-rate video file's own: not a rate
};

// Decides one clip's times: its timestamp file; else a rate given on the
// command line, or a video file's own timestamps when its rate varies, each
// written as a v1 timestamp file into `scratch` under `fileStem`; else the
// clip's own rate.
ClipTiming ChooseClipTiming(const ClipTimingOptions& options, const PClip& clip, const std::filesystem::path& scratch,
                            const std::string& fileStem);

// The times the plug-in takes for the clip: those of the file, or of its rate.
FrameTiming ReadClipTiming(const ClipTiming& timing, const VideoInfo& clipInfo);

// A video file's own frame times when its rate varies; nothing for a
// constant-rate file, any other clip, or timestamps too far apart to keep exactly.
std::optional<FrameTiming> VariableRateTimesOf(const PClip& clip);

// What a variable frame rate of the `side` ("first" or "second") clip means
// for the run, for the video file's warning: by frames, that scenes weigh
// by frame count and --align-by time would weigh them by duration; by time,
// where the durations come from (the file's timestamps, a timestamp file or
// a rate given for it).
std::string VariableRateNote(bool alignByTime, const ClipTimingOptions& options, const std::string& side);

// A folder of its own for files that live as long as the run.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int note_ = -1;  // for removal by a signal that ends the run
};

}  // namespace cutweave
