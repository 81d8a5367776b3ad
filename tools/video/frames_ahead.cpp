// The decoding thread, its queue of decoded frames, and taking frames from it.
#include "tools/video/frames_ahead.h"

#include <algorithm>

namespace cutweave::video {

FramesAhead::FramesAhead(std::vector<int> plan, std::function<PVideoFrame(int, int)> decode, std::size_t depth)
    : plan_(std::move(plan)), decode_(std::move(decode)), depth_(std::max<std::size_t>(depth, 1)) {
  thread_ = std::thread([this] { Run(); });
}

FramesAhead::~FramesAhead() {
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void FramesAhead::Run() {
  int previous = -1;
  for (;;) {
    int frame = 0;
    int then = -1;
    {
      std::unique_lock guard(lock_);
      changed_.wait(guard, [this] { return stopping_ || next_ >= plan_.size() || ready_.size() < depth_; });
      if (stopping_ || next_ >= plan_.size()) return;
      frame = plan_[next_++];
      if (frame == previous) continue;
      inFlight_ = frame;
      const auto later = std::find_if(plan_.begin() + static_cast<std::ptrdiff_t>(next_), plan_.end(),
                                      [frame](int other) { return other != frame; });
      if (later != plan_.end()) then = *later;
    }
    previous = frame;
    PVideoFrame decoded;
    bool failed = false;
    try {
      decoded = decode_(frame, then);
    } catch (...) {
      // The request for this frame decodes it again and meets the error itself.
      failed = true;
    }
    {
      const std::lock_guard guard(lock_);
      inFlight_ = -1;
      if (failed) stopping_ = true;
      else ready_.emplace_back(frame, std::move(decoded));
    }
    changed_.notify_all();
    if (failed) return;
  }
}

bool FramesAhead::ComesSoon(int frame) const {
  const std::size_t end = std::min(plan_.size(), next_ + depth_);
  return inFlight_ == frame || std::find(plan_.begin() + static_cast<std::ptrdiff_t>(next_),
                                         plan_.begin() + static_cast<std::ptrdiff_t>(end), frame) !=
                                   plan_.begin() + static_cast<std::ptrdiff_t>(end);
}

std::optional<PVideoFrame> FramesAhead::Take(int frame) {
  std::unique_lock guard(lock_);
  for (;;) {
    const auto found =
        std::find_if(ready_.begin(), ready_.end(), [frame](const auto& entry) { return entry.first == frame; });
    if (found != ready_.end()) {
      PVideoFrame taken = found->second;
      ready_.erase(ready_.begin(), found + 1);
      guard.unlock();
      changed_.notify_all();
      return taken;
    }
    if (stopping_ || !ComesSoon(frame)) return std::nullopt;
    // What was decoded comes before it in the plan, so nothing will ask for
    // it any more; dropping it also makes room for the thread to go on.
    if (!ready_.empty()) {
      ready_.clear();
      changed_.notify_all();
    }
    changed_.wait(guard);
  }
}

}  // namespace cutweave::video
