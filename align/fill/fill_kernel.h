// The ways of filling an alignment table, all giving the same moves.
#pragma once

namespace cutweave {

// Generic is the readable fill through the grid views; the others are the
// fast fill on one instruction set (the scalar one runs on any x86-64).
// Auto picks the fastest one the processor runs.
enum class FillKernel { Generic, Scalar, Avx2, Avx512, Auto };

}  // namespace cutweave
