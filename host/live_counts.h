// Counts of host objects alive, so that tests can tell that nothing leaked or was freed twice.
#pragma once

namespace cutweave {

// Clips alive that hold a LiveClipCounter: every source clip of the runtime
// and of the tools. A filter holding such a clip keeps it counted.
long LiveClipCount();

// Frames alive that the runtime made (NewVideoFrame and the source clips).
long LiveFrameCount();

// A member that counts its holder among the live clips for its lifetime.
class LiveClipCounter {
 public:
  LiveClipCounter();
  LiveClipCounter(const LiveClipCounter&);
  LiveClipCounter& operator=(const LiveClipCounter&) = default;
  ~LiveClipCounter();
};

// A member that counts its holder among the live frames for its lifetime.
class LiveFrameCounter {
 public:
  LiveFrameCounter();
  LiveFrameCounter(const LiveFrameCounter&);
  LiveFrameCounter& operator=(const LiveFrameCounter&) = default;
  ~LiveFrameCounter();
};

}  // namespace cutweave
