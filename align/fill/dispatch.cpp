// Chooses the fill kernel: the one place that asks what the CPU offers.
#include "align/fill/fast_fill.h"

#include <stdexcept>
#include <string>

#include "align/fill/kernels.h"
#include "align/fill/run_kernel.h"

namespace cutweave {
namespace {

// The compiler's CPU model is set up by a static constructor; asking for it
// again makes these safe to call from other static constructors too.

// AVX2, with the operating system saving its registers.
bool CpuHasAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

// AVX-512 F, BW, DQ and VL, with the operating system saving its registers.
bool CpuHasAvx512() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}

// The name of a kernel that may be missing: only the vector ones can be.
const char* KernelName(FillKernel kernel) { return kernel == FillKernel::Avx512 ? "AVX-512" : "AVX2"; }

KernelFunction KernelFunctionFor(FillKernel kernel) {
  switch (kernel) {
    case FillKernel::Avx512: return FillAvx512;
    case FillKernel::Avx2: return FillAvx2;
    default: return FillSse2;
  }
}

}  // namespace

bool FastFillSupports(FillKernel kernel) noexcept {
  switch (kernel) {
    case FillKernel::Sse2:
    case FillKernel::Auto: return true;
    case FillKernel::Avx2: return CpuHasAvx2();
    case FillKernel::Avx512: return CpuHasAvx512();
    case FillKernel::Generic: return false;
  }
  return false;
}

FillKernel BestFastFillKernel() noexcept {
  if (CpuHasAvx512()) return FillKernel::Avx512;
  if (CpuHasAvx2()) return FillKernel::Avx2;
  return FillKernel::Sse2;
}

Cost FastFill(std::span<const Scene> first, std::span<const Scene> second, std::int32_t skipcost,
              std::int32_t mergecost, FillKernel kernel, MoveGrid& moves) {
  if (kernel == FillKernel::Generic) {
    throw std::invalid_argument("FastFill has no generic kernel: the generic fill is the table's own.");
  }
  if (first.empty() || second.empty()) {
    throw std::invalid_argument("FastFill needs both scene lists with at least their placeholder.");
  }
  if (kernel == FillKernel::Auto) kernel = BestFastFillKernel();
  if (!FastFillSupports(kernel)) {
    throw std::runtime_error(std::string("The ") + KernelName(kernel) +
                             " fill kernel cannot run: this CPU lacks its instructions.");
  }
  return RunKernel(KernelFunctionFor(kernel), first, second, skipcost, mergecost, moves);
}

}  // namespace cutweave
