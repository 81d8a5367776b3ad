// Large blocks of memory taken straight from the system, already cleared.
#pragma once

#include <cstddef>

namespace cutweave {

// A block of at least `size` bytes of fresh, cleared pages, aligned and
// rounded up so that the system may back it with 2 MiB pages where it
// offers them (ordinary pages otherwise); the pages are cleared by the
// system as they are first touched, not by a pass over the block. Sets
// `mappedSize` to the size to hand back to ReleasePages. Throws
// std::bad_alloc when the system refuses.
void* TakeClearedPages(std::size_t size, std::size_t& mappedSize);

// Gives back a block that TakeClearedPages handed out.
void ReleasePages(void* pages, std::size_t mappedSize) noexcept;

}  // namespace cutweave
