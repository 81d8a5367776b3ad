// The live-object counters behind LiveClipCount and LiveFrameCount.
#include "host/live_counts.h"

#include <atomic>

#include "host/video_frames.h"

namespace cutweave {
namespace {

// Counters only ever move by one, from any thread; relaxed order suffices
// because readers look at them once the threads they wait for have joined.
std::atomic<long> liveClips{0};

}  // namespace

long LiveClipCount() { return liveClips.load(std::memory_order_relaxed); }
long LiveFrameCount() { return FramesInUse(); }

LiveClipCounter::LiveClipCounter() { liveClips.fetch_add(1, std::memory_order_relaxed); }
LiveClipCounter::LiveClipCounter(const LiveClipCounter&) : LiveClipCounter() {}
LiveClipCounter::~LiveClipCounter() { liveClips.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace cutweave
