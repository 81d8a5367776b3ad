// Large blocks of memory taken straight from the system, already cleared.
#pragma once

#include <chrono>
#include <cstddef>

namespace cutweave {

// A block of at least `size` bytes of fresh, cleared pages, aligned and
// rounded up so that the system may back it with 2 MiB pages where it
// offers them (ordinary pages otherwise); the pages are cleared by the
// system as they are first touched, not by a pass over the block. Sets
// `mappedSize` to the size to hand back to ReleasePages. Throws
// std::bad_alloc when the system refuses.
void* TakeClearedPages(std::size_t size, std::size_t& mappedSize);

// A huge page that takes longer than this to come in is dear: its clearing
// alone takes about a tenth of it, and its 512 ordinary pages take about as
// long together.
inline constexpr std::chrono::microseconds DearHugePage{1000};

// The clock FaultInPages times the first huge page by, unless given another.
inline std::chrono::steady_clock::time_point SteadyNow() noexcept { return std::chrono::steady_clock::now(); }

// Touches every page of the first `size` bytes of a block TakeClearedPages
// handed out, in order, so that the system backs and clears them now; they
// stay cleared. When the first 2 MiB come in slower than DearHugePage as a
// huge page, the rest of the block asks for ordinary pages instead: a
// virtual machine whose host has taken back its free memory may have to
// wait for the host for every fresh huge page, where it still has ordinary
// ones at hand. A cheap first huge page keeps huge pages throughout: the
// ones the runs before gave back come first, and taking them all again
// keeps them at hand for the next run, where going over to ordinary pages
// part of the way would leave it fewer. `now` is the clock the first 2 MiB
// are timed by. Does nothing where TakeClearedPages asks for no huge pages.
void FaultInPages(void* pages, std::size_t size, std::size_t mappedSize,
                  std::chrono::steady_clock::time_point (*now)() noexcept = SteadyNow);

// Gives back a block that TakeClearedPages handed out.
void ReleasePages(void* pages, std::size_t mappedSize) noexcept;

}  // namespace cutweave
