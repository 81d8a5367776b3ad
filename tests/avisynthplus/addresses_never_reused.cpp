// In the real-host test program, memory given back through operator delete is never handed out again.
//
// AviSynth+ 3.7.5 keeps what it learns of each clip in a table keyed by the
// clip's address and never drops an entry (ScriptEnvironment::clip_data, a
// ClipDataStore noting whether Invoke made the clip). A clip made later at
// the address of a freed one inherits that entry, the host then treats it as
// a filter Invoke made, and it and its sources outlive the script
// environment: the tests' exact count of live sources failed so in about one
// run of seven (44 of 300 runs of two cases; none of 300 with no address
// reused). Since every case runs in a process of its own, this program keeps
// freed blocks for good, so that each clip is new to the host, whether the
// test, the module or the host made it. The definitions here replace the
// standard library's for the host and the modules as well: the program
// exports them, and they come first in the process's symbol lookup.
//
// Under AddressSanitizer, whose runtime replaces these operators itself and
// whose leak check would count every kept block, the tests do not count
// clips (see ExactTeardown) and nothing is replaced.
#include <cstddef>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CUTWEAVE_KEEP_FREED_BLOCKS 0
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CUTWEAVE_KEEP_FREED_BLOCKS 0
#endif
#ifndef CUTWEAVE_KEEP_FREED_BLOCKS
#define CUTWEAVE_KEEP_FREED_BLOCKS 1
#endif

#if CUTWEAVE_KEEP_FREED_BLOCKS
void operator delete(void*) noexcept {}
void operator delete[](void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
void operator delete[](void*, std::size_t) noexcept {}
void operator delete(void*, std::align_val_t) noexcept {}
void operator delete[](void*, std::align_val_t) noexcept {}
void operator delete(void*, std::size_t, std::align_val_t) noexcept {}
void operator delete[](void*, std::size_t, std::align_val_t) noexcept {}
#endif
