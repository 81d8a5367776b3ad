// The frame loop that renders a clip into a Y4M stream.
#include "tools/cutweave/clip_writing.h"

#include <optional>

#include "tools/cutweave/y4m_writer.h"

namespace cutweave {

void WriteClipAsY4m(const PClip& clip, IScriptEnvironment& env, const std::string& path, Progress* progress) {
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
    scope.Update(n + 1, vi.num_frames);
  }
  if (!writer) open();
  writer->Close();
}

}  // namespace cutweave
