// Frame counts and scene detection over every frame of a video, read as the cutweave command's clips read it.
#include "tools/cutweave-scenes/video.h"

#include <deque>
#include <memory>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/detector/cut_decision.h"
#include "tools/cutweave-scenes/detector/picture_scoring.h"
#include "tools/cutweave-scenes/tool_error.h"
#include "tools/video/video_file_clip.h"
#include "tools/video/video_file_name.h"
#include "tools/video/video_reader.h"

namespace cutweave::scenes {

namespace {

// A decoder reports every damaged packet on FFmpeg's log, breaking into the
// progress line; the tool's own messages carry FFmpeg's reason for a failure
// and the reader warns of damage instead.
void QuietenFfmpegLog() { av_log_set_level(AV_LOG_FATAL); }

// The reader of the file a command line names, as FILE or FILE#N; its
// warnings are kept for the user. Video file errors become the tool's own.
std::unique_ptr<video::VideoReader> OpenReader(const std::string& name, std::vector<std::string>& warnings) {
  QuietenFfmpegLog();
  const video::VideoFileName file = video::ParseVideoFileName(name);
  try {
    return std::make_unique<video::VideoReader>(
        file.path, file.stream, [&warnings](const std::string& text) { warnings.push_back(text); });
  } catch (const video::VideoFileError& error) {
    throw ToolError(error.what());
  }
}

double FrameRateOf(const AVStream& stream) {
  const AVRational rate = stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0 ? stream.avg_frame_rate
                                                                                           : stream.r_frame_rate;
  return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

}  // namespace

std::int64_t CountVideoFrames(const std::string& name) {
  std::vector<std::string> warnings;
  const std::unique_ptr<video::VideoReader> reader = OpenReader(name, warnings);
  // As a clip over the file would, a file that decodes nothing fails.
  if (!reader->FrameAt(0)) throw ToolError(NoFramesMessage(reader->Path()));
  return reader->FrameCount();
}

Detection DetectScenes(const std::string& name, const DetectOptions& options) {
  Detection detection;
  const std::unique_ptr<video::VideoReader> reader = OpenReader(name, detection.warnings);
  detection.frameCount = reader->FrameCount();
  detection.frameRate = FrameRateOf(reader->Stream());
  PictureScoring scoring;
  while (const std::optional<video::DecodedFrame> decoded = reader->NextFrame()) {
    scoring.Add(decoded->frame, *decoded->picture);
    if (options.progress) options.progress(decoded->frame + 1, detection.frameCount);
  }
  detection.frames = scoring.Finish();
  if (detection.frames.empty()) throw ToolError(NoFramesMessage(reader->Path()));
  DecideCuts(options, detection);
  return detection;
}

}  // namespace cutweave::scenes
