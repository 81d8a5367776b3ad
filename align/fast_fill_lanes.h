// The 32-bit kernels of the fast fill and the plain table they take.
#pragma once

#include <cstddef>
#include <cstdint>

#include "align/cost.h"

namespace cutweave {

// Columns of zero-length scenes that follow the last real column in every
// lane array, so that a vector block may run past the end of a row.
inline constexpr std::int32_t kLanePadding = 32;

// A table prepared for 32-bit lanes: every value fits, as LaneDifferenceCap
// has proven. Plain pointers only, because the kernel files that read it are
// compiled for instruction sets the rest of the program must not depend on.
struct LaneTable {
  const std::int32_t* firstLength;   // [c]: length of first c, 1 <= c < cols; 0 from cols on
  const std::int32_t* firstSpan;     // [c]: span from first c - 1 to first c, 2 <= c < cols; 0 from cols on
  const std::int32_t* secondLength;  // [r]: length of second r, 1 <= r < rows
  const std::int32_t* secondSpan;    // [r]: span from second r - 1 to second r, 2 <= r < rows
  std::int32_t* costRows;            // three zeroed rows of rowLength costs
  std::size_t rowLength;             // cols + kLanePadding
  std::int32_t cols;
  std::int32_t rows;
  std::int32_t skipcost;
  std::int32_t mergecost;
  std::int32_t differenceCap;  // a length difference of this size or more always loses
  std::uint8_t* moves;         // the first byte of the move grid
  std::size_t moveStride;      // bytes from one row of the move grid to the next
};

// Each fills the move grid and gives the final cell's cost.
Cost FillLanesScalar(const LaneTable& table) noexcept;
Cost FillLanesAvx2(const LaneTable& table) noexcept;
Cost FillLanesAvx512(const LaneTable& table) noexcept;
// The same two fills built for the baseline instruction set, so that the
// logic of both widths can be checked on any CPU.
Cost FillLanesPortable8(const LaneTable& table) noexcept;
Cost FillLanesPortable16(const LaneTable& table) noexcept;

}  // namespace cutweave
