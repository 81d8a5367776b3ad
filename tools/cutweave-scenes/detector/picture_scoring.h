// Sampling and scoring the decoded pictures on a thread of their own, so that decoding never waits for them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "tools/video/ffmpeg_handles.h"
#include "tools/video/scene_detection.h"

namespace cutweave::scenes {

// Takes the pictures in order and scores each against those before it. The
// pictures are shared with the decoder by reference, a few at a time.
class PictureScoring {
 public:
  PictureScoring();
  ~PictureScoring();
  PictureScoring(const PictureScoring&) = delete;
  PictureScoring& operator=(const PictureScoring&) = delete;

  // Queues `picture` of frame `frame`, waiting while the queue is full.
  // Rethrows what the scoring threw.
  void Add(std::int64_t frame, const AVFrame& picture);

  // Every picture's scores, in order, once all are scored. Rethrows what the
  // scoring threw.
  std::vector<FrameScores> Finish();

 private:
  void Work();
  void Stop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::int64_t, video::FrameHandle>> queue_;
  std::vector<FrameScores> scores_;
  bool finishing_ = false;
  std::exception_ptr failure_;
  std::thread worker_;  // last, so that it starts once the rest is ready
};

}  // namespace cutweave::scenes
