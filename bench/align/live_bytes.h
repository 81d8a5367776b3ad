// The bytes currently allocated through operator new, for memory counters.
#pragma once

#include <cstddef>

namespace cutweave::bench {

// Bytes allocated through the global operator new and not yet freed.
std::size_t LiveBytes() noexcept;

}  // namespace cutweave::bench
