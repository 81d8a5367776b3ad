// The ways of filling an alignment table, all giving the same moves.
#pragma once

namespace cutweave {

// kGeneric is the readable fill through the grid views; the others are
// vectorised fills of the same table. kAuto picks the fastest one the
// processor runs.
enum class FillKernel { kGeneric, kScalar, kAvx2, kAvx512, kAuto };

}  // namespace cutweave
