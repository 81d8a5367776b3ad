// Frame counts and scene detection over every decoded frame of a video.
#include "tools/cutweave-scenes/video.h"

#include <memory>
#include <new>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/scene_filter.h"
#include "tools/cutweave-scenes/tool_error.h"
#include "tools/cutweave-scenes/video_decoder.h"

namespace cutweave::scenes {

namespace {

// scdet reports every cut on FFmpeg's log and a decoder every damaged packet,
// breaking into the progress line; the tool's own messages carry FFmpeg's
// reason for a failure and count the damaged packets instead.
void QuietenFfmpegLog() { av_log_set_level(AV_LOG_FATAL); }

video::FrameHandle AllocateFrame() {
  video::FrameHandle frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  return frame;
}

// Takes every verdict the graph has ready, numbering frames on from `detection.frameCount`.
void CollectVerdicts(SceneFilter& filter, Detection& detection) {
  while (const std::optional<SceneVerdict> verdict = filter.Pull()) {
    if (verdict->cut) detection.cuts.push_back({detection.frameCount, verdict->score});
    ++detection.frameCount;
  }
}

}  // namespace

bool VideoSupported() { return true; }

std::int64_t CountVideoFrames(const std::string& path) {
  QuietenFfmpegLog();
  VideoDecoder decoder(path);
  const video::FrameHandle frame = AllocateFrame();
  std::int64_t count = 0;
  while (decoder.Next(frame.get())) {
    ++count;
    av_frame_unref(frame.get());
  }
  if (count == 0) throw ToolError(NoFramesMessage(path));
  return count;
}

Detection DetectScenes(const std::string& path, const DetectOptions& options) {
  QuietenFfmpegLog();
  VideoDecoder decoder(path);
  const video::FrameHandle frame = AllocateFrame();
  std::unique_ptr<SceneFilter> filter;
  Detection detection;
  std::int64_t decoded = 0;
  while (decoder.Next(frame.get())) {
    // A graph is configured for one frame size and format. When the stream
    // changes either, the old graph is drained and a new one takes over;
    // scdet then has no previous frame, so the change itself is no cut.
    if (!filter || !filter->Accepts(*frame)) {
      if (filter) {
        filter->Finish();
        CollectVerdicts(*filter, detection);
      }
      filter = std::make_unique<SceneFilter>(path, *frame, decoder.TimeBase(), decoder.SampleAspectRatio(),
                                             options.threshold);
    }
    filter->Push(frame.get());
    av_frame_unref(frame.get());
    CollectVerdicts(*filter, detection);
    ++decoded;
    if (options.progress) options.progress(decoded, decoder.ExpectedFrames());
  }
  if (!filter) throw ToolError(NoFramesMessage(path));
  filter->Finish();
  CollectVerdicts(*filter, detection);
  if (decoder.DamagedPackets() > 0) {
    detection.warnings.push_back(DecodeErrorsWarning(path, decoder.DamagedPackets()));
  }
  return detection;
}

}  // namespace cutweave::scenes
