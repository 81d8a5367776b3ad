// What the running CPU offers to the fast fill.
#pragma once

namespace cutweave {

// AVX2, with the operating system saving its registers.
bool CpuHasAvx2() noexcept;
// AVX-512 F, BW, DQ and VL, with the operating system saving its registers.
bool CpuHasAvx512() noexcept;

}  // namespace cutweave
