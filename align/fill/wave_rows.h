// What carries one strip of the anti-diagonal fill to the next, and to the row fill after the last: a row's increments.
#pragma once

#include <cstdint>
#include <cstring>

#include "align/fill/kernels.h"
#include "align/fill/narrow_row.h"
#include "align/fill/row_driver.h"

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

// The increment of cost `to` over cost `from`, in keys; the bounds keep
// it within 16 bits.
inline std::uint16_t KeyIncrement(std::int32_t to, std::int32_t from) noexcept {
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from)) * 8U);
}

inline std::int32_t CostIncrement(std::uint16_t keyIncrement) noexcept {
  return static_cast<std::int16_t>(keyIncrement) / 8;
}

// A row's increments as the next strip reads them: entry c holds the
// increment of (c, r) over (c - 1, r) in its low 16 bits and over (c, r - 1)
// in its high ones.
inline std::uint32_t IncrementPair(std::uint16_t overBefore, std::uint16_t overAbove) noexcept {
  return static_cast<std::uint32_t>(overBefore) | static_cast<std::uint32_t>(overAbove) << 16;
}

// The increments of row 1, which the first strip reads, from rows 0 and 1
// in 32 bits; zero past the row.
inline void LayOutFirstPairs(const KernelTable& table, std::uint32_t* pairs) noexcept {
  const std::int32_t* row0 = CostRow(table, 0);
  const std::int32_t* row1 = CostRow(table, 1);
  std::memset(pairs, 0, (table.wavePairLength - WavePairLead) * sizeof *pairs);
  for (std::int32_t c = 1; c < table.cols; ++c) pairs[c] = IncrementPair(KeyIncrement(row1[c], row1[c - 1]), KeyIncrement(row1[c], row0[c]));
}

// The last two rows of a strip, rebuilt in 32 bits from the last row's
// increments and its first two cells, as rows of keys for the row fill;
// and the cost of the last cell of the table if the strip ends it.
inline void LayOutRowsFromPairs(const KernelTable& table, const std::uint32_t* pairs, std::int32_t lastRow) noexcept {
  std::int16_t* before = NarrowRow(table, lastRow - 1);
  std::int16_t* last = NarrowRow(table, lastRow);
  const std::int32_t* lastCosts = CostRow(table, lastRow);
  const std::int32_t* beforeCosts = CostRow(table, lastRow - 1);
  std::int32_t cost = lastCosts[1];
  for (std::int32_t c = 0; c < table.cols; ++c) {
    if (c < 2) {
      last[c] = static_cast<std::int16_t>(KeyIncrement(lastCosts[c], 0));
      before[c] = static_cast<std::int16_t>(KeyIncrement(beforeCosts[c], 0));
      continue;
    }
    cost += CostIncrement(static_cast<std::uint16_t>(pairs[c] & 0xFFFFU));
    last[c] = static_cast<std::int16_t>(KeyIncrement(cost, 0));
    before[c] = static_cast<std::int16_t>(KeyIncrement(cost - CostIncrement(static_cast<std::uint16_t>(pairs[c] >> 16)), 0));
  }
  if (lastRow == table.rows - 1) CostRow(table, lastRow)[table.cols - 1] = cost;
}

}  // namespace
}  // namespace cutweave
