// Choosing each clip's frame times, and the v1 timestamp files that carry them exactly to the plug-in.
#include "tools/cutweave/clip_timing.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "support/quoting.h"
#include "support/temporary_files.h"
#include "cutweave/timestamp_file.h"
#include "tools/cutweave/command_error.h"
#include "tools/video/video_file_clip.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

std::string RateText(std::int64_t numerator, std::int64_t denominator) {
  return std::to_string(numerator) + "/" + std::to_string(denominator);
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  if (!out) throw CommandError("Cannot write the timestamp file \"" + path.string() + "\".");
}

// The file's timestamps as v1 ranges of one frame duration each, written as
// exact rates N/D: frame k lasts until frame k + 1 starts, and the last
// frame as long as the one before it, as the plug-in reads v2 files.
std::string TimestampsAsV1(const video::FrameTimestamps& stamps, const VideoInfo& clipInfo) {
  std::string text = "# timestamp format v1\nAssume " +
                     RateText(clipInfo.fps_numerator, clipInfo.fps_denominator) + "\n";
  const std::vector<std::int64_t>& pts = stamps.pts;
  // Unsigned differences, so that hostile timestamps far apart cannot overflow.
  std::vector<std::uint64_t> ticks(pts.size());
  for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
    ticks[k] = static_cast<std::uint64_t>(pts[k + 1]) - static_cast<std::uint64_t>(pts[k]);
  }
  ticks.back() = ticks[ticks.size() - 2];
  const auto limit = static_cast<std::uint64_t>(INT64_MAX / std::max<std::int64_t>(1, stamps.timeBaseNumerator));
  for (std::size_t first = 0; first < ticks.size();) {
    std::size_t last = first;
    while (last + 1 < ticks.size() && ticks[last + 1] == ticks[first]) ++last;
    if (ticks[first] == 0 || ticks[first] > limit)
      throw CommandError("The timestamps of a video file do not give every frame a duration.");
    // A frame of t ticks of num/den seconds shows at den / (t x num) frames a second.
    text += std::to_string(first) + "," + std::to_string(last) + "," +
            RateText(stamps.timeBaseDenominator, static_cast<std::int64_t>(ticks[first]) * stamps.timeBaseNumerator) +
            "\n";
    first = last + 1;
  }
  return text;
}

}  // namespace

ClipTiming ChooseClipTiming(const ClipTimingOptions& options, const PClip& clip, const fs::path& scratch,
                            const std::string& fileStem) {
  if (!options.timestampFile.empty()) {
    return {options.timestampFile, "the timestamp file " + Quoted(options.timestampFile), true};
  }
  const fs::path file = scratch / (fileStem + ".txt");
  if (options.fps) {
    const std::string rate = RateText(options.fps->numerator, options.fps->denominator);
    WriteFile(file, "# timestamp format v1\nAssume " + rate + "\n");
    return {file.string(), "the frame rate " + rate + " of --" + fileStem + "-fps"};
  }
  const std::optional<video::FrameTimestamps> stamps = video::TimestampsOf(clip);
  if (stamps && stamps->variableRate && stamps->pts.size() >= 2) {
    WriteFile(file, TimestampsAsV1(*stamps, clip->GetVideoInfo()));
    return {file.string(), "its frame timestamps", true};
  }
  const VideoInfo& vi = clip->GetVideoInfo();
  return {std::string(), "its frame rate " + RateText(vi.fps_numerator, vi.fps_denominator)};
}

FrameTiming ReadClipTiming(const ClipTiming& timing, const VideoInfo& clipInfo) {
  if (!timing.timestampFile.empty()) return ReadTimestampFile(timing.timestampFile);
  return FrameTiming::ConstantRate(clipInfo.fps_numerator, clipInfo.fps_denominator);
}

std::optional<FrameTiming> VariableRateTimesOf(const PClip& clip) {
  const std::optional<video::FrameTimestamps> stamps = video::TimestampsOf(clip);
  if (!stamps || !stamps->variableRate || stamps->pts.size() < 2) return std::nullopt;
  try {
    return FrameTiming::Timestamps(stamps->pts, MakeSeconds(stamps->timeBaseNumerator, stamps->timeBaseDenominator));
  } catch (const TimingError&) {
    // Only hostile timestamps, too far apart for exact sums, end here; by
    // frames their seconds are the rate's, as before timestamps were read.
    return std::nullopt;
  }
}

std::string VariableRateNote(bool alignByTime, const ClipTimingOptions& options, const std::string& side) {
  if (!alignByTime)
    return "frame numbers count the stored frames in order, not time, and scenes weigh by their frame counts; "
           "--align-by time weighs them by their durations from the file's timestamps";
  const std::string start = "frame numbers count the stored frames in order, ";
  if (!options.timestampFile.empty())
    return start + "and scenes weigh by their durations from the timestamp file " + Quoted(options.timestampFile) +
           " given by --" + side + "-timestamps";
  if (options.fps)
    return start + "but scenes weigh by their durations at the constant rate " +
           RateText(options.fps->numerator, options.fps->denominator) + " given by --" + side +
           "-fps, not by the file's timestamps";
  return start + "and scenes weigh by their durations from the file's timestamps";
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "cutweave-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw CommandError("Cannot make a scratch folder in \"" + fs::temp_directory_path().string() +
                       "\": " + std::strerror(errno) + ".");
  path_ = fs::absolute(pattern);
  note_ = NoteTemporary(path_.c_str(), true);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  ForgetTemporary(note_);
}

}  // namespace cutweave
