// The Y4M stream fed from the frame pass, and the whole clip rendered through it.
#include "tools/cutweave/clip_writing.h"

namespace cutweave {

void Y4mClipWriter::Open() {
  writer_.emplace(path_);
  writer_->WriteHeader(vi_, aspect_.first, aspect_.second);
}

void Y4mClipWriter::Take(int n, const VideoFrame& frame) {
  if (!writer_) Open();
  writer_->WriteFrame(frame, n);
}

void Y4mClipWriter::Finish() {
  if (!writer_) Open();
  writer_->Close();
}

void WriteClipAsY4m(const PClip& clip, IScriptEnvironment& env, const std::string& path, Progress* progress) {
  Y4mClipWriter writer(path, clip->GetVideoInfo());
  ServedFrameSink* const sinks[] = {&writer};
  PassComparisonFrames(clip, env, sinks, progress);
  writer.Finish();
}

}  // namespace cutweave
