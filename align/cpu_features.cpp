// Runtime detection of the instruction sets the fill kernels use.
#include "align/cpu_features.h"

namespace cutweave {

// The compiler's CPU model is set up by a static constructor; asking for it
// again makes these safe to call from other static constructors too.
bool CpuHasAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

bool CpuHasAvx512() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}

}  // namespace cutweave
