// The scoring thread: a short queue of shared pictures, drained in order.
#include "tools/cutweave-scenes/detector/picture_scoring.h"

#include <new>

#include "tools/cutweave-scenes/detector/frame_features.h"
#include "tools/cutweave-scenes/detector/frame_scores.h"

namespace cutweave::scenes {

namespace {

// Enough pictures queued to ride out a slow one, few enough that the
// decoder's pool of pictures stays small.
constexpr std::size_t QueueLength = 4;

}  // namespace

PictureScoring::PictureScoring() : worker_([this] { Work(); }) {}

PictureScoring::~PictureScoring() { Stop(); }

void PictureScoring::Stop() {
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void PictureScoring::Add(std::int64_t frame, const AVFrame& picture) {
  video::FrameHandle shared(av_frame_clone(&picture));
  if (!shared) throw std::bad_alloc();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < QueueLength || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  queue_.emplace_back(frame, std::move(shared));
  lock.unlock();
  changed_.notify_all();
}

std::vector<FrameScores> PictureScoring::Finish() {
  Stop();
  if (failure_) std::rethrow_exception(failure_);
  return std::move(scores_);
}

void PictureScoring::Work() {
  FieldSampler sampler;
  FrameScorer scorer;
  FieldGrids grids;
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return !queue_.empty() || finishing_; });
    if (queue_.empty()) return;
    std::pair<std::int64_t, video::FrameHandle> next = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
    try {
      sampler.Sample(*next.second, grids);
      FrameScores scores = scorer.Score(next.first, grids);
      next.second.reset();
      lock.lock();
      scores_.push_back(std::move(scores));
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
      queue_.clear();
      changed_.notify_all();
      return;
    }
  }
}

}  // namespace cutweave::scenes
