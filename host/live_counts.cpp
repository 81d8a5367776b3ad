// The live-object counters behind LiveClipCount and LiveFrameCount.
#include "host/live_counts.h"

#include <atomic>

namespace cutweave {
namespace {

// Counters only ever move by one, from any thread; relaxed order suffices
// because readers look at them once the threads they wait for have joined.
std::atomic<long> liveClips{0};
std::atomic<long> liveFrames{0};

}  // namespace

long LiveClipCount() { return liveClips.load(std::memory_order_relaxed); }
long LiveFrameCount() { return liveFrames.load(std::memory_order_relaxed); }

LiveClipCounter::LiveClipCounter() { liveClips.fetch_add(1, std::memory_order_relaxed); }
LiveClipCounter::LiveClipCounter(const LiveClipCounter&) : LiveClipCounter() {}
LiveClipCounter::~LiveClipCounter() { liveClips.fetch_sub(1, std::memory_order_relaxed); }

LiveFrameCounter::LiveFrameCounter() { liveFrames.fetch_add(1, std::memory_order_relaxed); }
LiveFrameCounter::LiveFrameCounter(const LiveFrameCounter&) : LiveFrameCounter() {}
LiveFrameCounter::~LiveFrameCounter() { liveFrames.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace cutweave
