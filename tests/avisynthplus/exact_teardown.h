// Whether the real-host tests may hold AviSynth+ to freeing every source
// clip by the time its script environment is gone.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CUTWEAVE_HOST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CUTWEAVE_HOST_UNDER_ASAN 1
#endif

namespace cutweave::testing {

// Under AddressSanitizer AviSynth+ keeps a script's filters past
// DeleteScriptEnvironment (real_host_test.cpp says what was measured), so
// the exact count of sources holds every other build alone.
#if defined(CUTWEAVE_HOST_UNDER_ASAN)
inline constexpr bool ExactTeardown = false;
#else
inline constexpr bool ExactTeardown = true;
#endif

}  // namespace cutweave::testing
