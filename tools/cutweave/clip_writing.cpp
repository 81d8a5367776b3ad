// The frame loop that renders a clip into a Y4M stream.
#include "tools/cutweave/clip_writing.h"

#include <optional>

#include "tools/cutweave/y4m_writer.h"

namespace cutweave {
namespace {

// Calls Finished however the writing ends.
class ProgressScope {
 public:
  explicit ProgressScope(FrameProgress* observer) : progress(observer) {}
  ~ProgressScope() {
    if (progress) progress->Finished();
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  void Written(int written, int total) const {
    if (progress) progress->FramesWritten(written, total);
  }

 private:
  FrameProgress* progress;
};

}  // namespace

void WriteClipAsY4m(const PClip& clip, IScriptEnvironment& env, const std::string& path, FrameProgress* progress) {
  const VideoInfo& vi = clip->GetVideoInfo();
  const ProgressScope scope(progress);
  std::optional<Y4mWriter> writer;
  const auto open = [&] {
    writer.emplace(path);
    writer->WriteHeader(vi);
  };
  for (int n = 0; n < vi.num_frames; ++n) {
    const PVideoFrame frame = clip->GetFrame(n, &env);
    if (!writer) open();
    writer->WriteFrame(*frame, n);
    scope.Written(n + 1, vi.num_frames);
  }
  if (!writer) open();
  writer->Close();
}

}  // namespace cutweave
