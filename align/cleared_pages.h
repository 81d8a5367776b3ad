// Large blocks of memory taken straight from the system, already cleared.
#pragma once

#include <cstddef>

namespace cutweave {

// A block of at least `size` bytes of fresh, cleared pages, in ordinary
// pages only; the system clears each page as it first comes in, not by a
// pass over the block. Sets `mappedSize` to the size to hand back to
// ReleasePages. Throws std::bad_alloc when the system refuses.
//
// Not huge pages: on a virtual machine whose host takes back free memory, a
// fresh 2 MiB page waits for the host (5 to 6 ms each after a few seconds at
// rest), and on a loaded system for compaction (25 to 320 ms for 32 MiB
// here); ordinary pages come from smaller free blocks that stay at hand,
// and 32 MiB of them came in within 10 to 20 ms whether the run before was
// a moment or seconds ago.
void* TakeClearedPages(std::size_t size, std::size_t& mappedSize);

// Brings in every page of the first `size` bytes of a block TakeClearedPages
// handed out, in one request where the system takes one and by touching
// each page otherwise; they stay cleared.
void FaultInPages(void* pages, std::size_t size) noexcept;

// Gives back a block that TakeClearedPages handed out.
void ReleasePages(void* pages, std::size_t mappedSize) noexcept;

}  // namespace cutweave
