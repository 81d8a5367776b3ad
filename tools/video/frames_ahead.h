// Decoding a clip's frames on a thread of their own, a few ahead of the requests, in the order they will come.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "host/plugin_interface.h"

namespace cutweave::video {

// The comparison clip asks each file for its frames in an order known before
// it starts; decoding them ahead keeps each file's decoder busy while the
// other file is served.
class FramesAhead {
 public:
  // Starts a thread that calls `decode` for the frames of `plan` in order
  // (a frame repeated right after itself once) with the plan's next other
  // frame (-1 after the last one), keeping at most `depth`
  // decoded frames that have not been taken. `decode` must be safe to call
  // from that thread while the caller takes frames; its errors end the
  // decoding ahead, and the caller then decodes for itself.
  FramesAhead(std::vector<int> plan, std::function<PVideoFrame(int frame, int then)> decode, std::size_t depth = 8);
  ~FramesAhead();
  FramesAhead(const FramesAhead&) = delete;
  FramesAhead& operator=(const FramesAhead&) = delete;

  // Frame `frame` when it was decoded ahead, or is being decoded or comes
  // within the next `depth` frames of the plan (then waits for it); the
  // frames decoded ahead of it are dropped. Nothing otherwise, or once
  // decoding ahead has failed.
  std::optional<PVideoFrame> Take(int frame);

 private:
  void Run();
  bool ComesSoon(int frame) const;

  std::vector<int> plan_;
  std::function<PVideoFrame(int, int)> decode_;
  std::size_t depth_;
  std::size_t next_ = 0;                         // the plan's next frame to decode
  std::deque<std::pair<int, PVideoFrame>> ready_;  // decoded, in plan order, not yet taken
  int inFlight_ = -1;                            // the frame being decoded, or -1
  bool stopping_ = false;                        // the clip goes, or decoding failed
  std::mutex lock_;
  std::condition_variable changed_;
  std::thread thread_;                           // started last, stopped first
};

}  // namespace cutweave::video
