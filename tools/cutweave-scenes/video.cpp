// Frame counts and scene detection over every frame of a video, read as the cutweave command's clips read it.
#include "tools/cutweave-scenes/video.h"

#include <deque>
#include <memory>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/scene_filter.h"
#include "tools/cutweave-scenes/tool_error.h"
#include "tools/video/video_file_clip.h"
#include "tools/video/video_file_name.h"
#include "tools/video/video_reader.h"

namespace cutweave::scenes {

namespace {

// scdet reports every cut on FFmpeg's log and a decoder every damaged packet,
// breaking into the progress line; the tool's own messages carry FFmpeg's
// reason for a failure and the reader warns of damage instead.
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

AVRational SampleAspectRatio(const AVStream& stream) {
  AVRational ratio = stream.sample_aspect_ratio;
  if (ratio.num <= 0 || ratio.den <= 0) ratio = stream.codecpar->sample_aspect_ratio;
  return ratio.num > 0 && ratio.den > 0 ? ratio : AVRational{0, 1};
}

// Takes every verdict the graph has ready; `pushed` holds the numbers of the
// frames given to it whose verdict is still to come, in order.
void CollectVerdicts(SceneFilter& filter, std::deque<int>& pushed, Detection& detection) {
  while (const std::optional<SceneVerdict> verdict = filter.Pull()) {
    if (pushed.empty()) break;
    if (verdict->cut) detection.cuts.push_back({pushed.front(), verdict->score});
    pushed.pop_front();
  }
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
  std::unique_ptr<SceneFilter> filter;
  std::deque<int> pushed;
  while (const std::optional<video::DecodedFrame> decoded = reader->NextFrame()) {
    const AVFrame& picture = *decoded->picture;
    // A graph is configured for one frame size and format. When the stream
    // changes either, the old graph is drained and a new one takes over;
    // scdet then has no previous frame, so the change itself is no cut.
    if (!filter || !filter->Accepts(picture)) {
      if (filter) {
        filter->Finish();
        CollectVerdicts(*filter, pushed, detection);
        pushed.clear();
      }
      filter = std::make_unique<SceneFilter>(reader->Path(), picture, reader->Stream().time_base,
                                             SampleAspectRatio(reader->Stream()), options.threshold);
    }
    filter->Push(picture);
    pushed.push_back(decoded->frame);
    CollectVerdicts(*filter, pushed, detection);
    if (options.progress) options.progress(decoded->frame + 1, detection.frameCount);
  }
  if (!filter) throw ToolError(NoFramesMessage(reader->Path()));
  filter->Finish();
  CollectVerdicts(*filter, pushed, detection);
  return detection;
}

}  // namespace cutweave::scenes
