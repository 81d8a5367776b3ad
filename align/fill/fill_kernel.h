// The ways of filling an alignment table, all giving the same moves.
#pragma once

namespace cutweave {

// Generic is the readable fill through the grid views; the others are the
// fast fill on one instruction set: SSE2, which every x86-64 has, AVX2 or
// AVX-512. Auto picks the fastest one the processor runs.
enum class FillKernel { Generic, Sse2, Avx2, Avx512, Auto };

}  // namespace cutweave
