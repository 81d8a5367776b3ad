// Counts of host objects alive, so that tests can tell that nothing leaked or was freed twice.
#pragma once

namespace cutweave {

// Clips alive that hold a LiveClipCounter: every source clip of the runtime
// and of the tools. A filter holding such a clip keeps it counted.
long LiveClipCount();

// Frames the runtime made (NewVideoFrame and the source clips) that some
// reference still holds; released frames wait in the runtime's pool.
long LiveFrameCount();

// A member that counts its holder among the live clips for its lifetime.
class LiveClipCounter {
 public:
  LiveClipCounter();
  LiveClipCounter(const LiveClipCounter&);
  LiveClipCounter& operator=(const LiveClipCounter&) = default;
  ~LiveClipCounter();
};

}  // namespace cutweave
