// Chooses the fill kernel: the one place that asks what the CPU offers.
#include "align/fast_fill.h"

#include <stdexcept>
#include <string>

#include "align/cpu_features.h"
#include "align/fast_fill_lane_fill.h"
#include "align/fast_fill_lanes.h"

namespace cutweave {
namespace {

// The name of a kernel that may be missing: only the vector ones can be.
const char* KernelName(FillKernel kernel) { return kernel == FillKernel::kAvx512 ? "AVX-512" : "AVX2"; }

// The default serves kScalar; FastFill has already resolved kAuto and rejected kGeneric, which
// would otherwise land here too.
LaneKernel LaneKernelFor(FillKernel kernel) {
  switch (kernel) {
    case FillKernel::kAvx512: return FillLanesAvx512;
    case FillKernel::kAvx2: return FillLanesAvx2;
    default: return FillLanesScalar;
  }
}

}  // namespace

bool FastFillSupports(FillKernel kernel) noexcept {
  switch (kernel) {
    case FillKernel::kScalar:
    case FillKernel::kAuto: return true;
    case FillKernel::kAvx2: return CpuHasAvx2();
    case FillKernel::kAvx512: return CpuHasAvx512();
    case FillKernel::kGeneric: return false;
  }
  return false;
}

// Widest first, using the same probes as FastFillSupports, so the choice passes that check.
FillKernel BestFastFillKernel() noexcept {
  if (CpuHasAvx512()) return FillKernel::kAvx512;
  if (CpuHasAvx2()) return FillKernel::kAvx2;
  return FillKernel::kScalar;
}

Cost FastFill(std::span<const Scene> first, std::span<const Scene> second, std::int32_t skipcost,
              std::int32_t mergecost, FillKernel kernel, MoveGrid& moves) {
  // Tested before support, which is also false for kGeneric: the later error would call it AVX2.
  if (kernel == FillKernel::kGeneric) {
    throw std::invalid_argument("FastFill has no generic kernel: the generic fill is the table's own.");
  }
  // The result is read at the last row and column, so each needs at least one element; a list of
  // just its placeholder is accepted.
  if (first.empty() || second.empty()) {
    throw std::invalid_argument("FastFill needs both scene lists with at least their placeholder.");
  }
  if (kernel == FillKernel::kAuto) kernel = BestFastFillKernel();
  // Only a vector kernel asked for by name can fail here; it throws instead of falling back to a
  // slower one.
  if (!FastFillSupports(kernel)) {
    throw std::runtime_error(std::string("The ") + KernelName(kernel) +
                             " fill kernel cannot run: this CPU lacks its instructions.");
  }
  // Even a supported kernel may go unused: without a difference cap, FillThroughLanes runs
  // FillExact.
  return FillThroughLanes(LaneKernelFor(kernel), first, second, skipcost, mergecost, moves);
}

}  // namespace cutweave
