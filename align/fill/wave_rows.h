// What carries one strip of the anti-diagonal fill to the next, and to the row fill after the last: a row's increments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "align/fill/kernels.h"
#include "align/fill/narrow_row.h"
#include "align/fill/row_driver.h"
#include "align/fill/wave_lanes.h"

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

// The keys of the two skips, 8 x skipcost with each one's tie rank: what
// the strips keep their increments less (see WaveStrip).
struct WaveSkipKeys {
  std::uint16_t first;
  std::uint16_t second;
};

inline WaveSkipKeys SkipKeysOf(const KernelTable& table) noexcept {
  return {static_cast<std::uint16_t>(8 * table.skipcost + RankOfSkipFirst),
          static_cast<std::uint16_t>(8 * table.skipcost + RankOfSkipSecond)};
}

// A row's increments as the next strip reads them, column c at [-c] of
// each: descending, so that when every step stores all its lanes, each at
// its own cell's column, the steps after it store below the last lane's.
struct WaveRow {
  std::uint16_t* overBefore;  // of (c, r) over (c - 1, r), less the first skip's key
  std::uint16_t* overAbove;   // of (c, r) over (c, r - 1), less the second skip's key
};

// Row `which` (0 or 1) of the table's two: the increments of the row one
// strip reads, or of the row it writes for the next.
inline WaveRow WaveRowOf(const KernelTable& table, int which) noexcept {
  std::uint16_t* row = table.waveRows + 2 * static_cast<std::size_t>(which) * table.waveRowLength + table.waveBase;
  return {row, row + table.waveRowLength};
}

// The increments of row 1, which the first strip reads, from rows 0 and 1
// in 32 bits; zero past the row.
inline void LayOutFirstRow(const KernelTable& table, WaveRow row) noexcept {
  const std::int32_t* row0 = CostRow(table, 0);
  const std::int32_t* row1 = CostRow(table, 1);
  const WaveSkipKeys skips = SkipKeysOf(table);
  std::memset(row.overBefore - table.waveBase, 0, 2 * table.waveRowLength * sizeof *row.overBefore);
  for (std::int32_t c = 1; c < table.cols; ++c) {
    row.overBefore[-c] = static_cast<std::uint16_t>(KeyIncrement(row1[c], row1[c - 1]) - skips.first);
    row.overAbove[-c] = static_cast<std::uint16_t>(KeyIncrement(row1[c], row0[c]) - skips.second);
  }
}

// The last two rows of a strip, rebuilt in 32 bits from the last row's
// increments and its first two cells, as rows of keys for the row fill;
// and the cost of the last cell of the table if the strip ends it.
inline void LayOutRowsFromIncrements(const KernelTable& table, WaveRow row, std::int32_t lastRow) noexcept {
  std::int16_t* before = NarrowRow(table, lastRow - 1);
  std::int16_t* last = NarrowRow(table, lastRow);
  const std::int32_t* lastCosts = CostRow(table, lastRow);
  const std::int32_t* beforeCosts = CostRow(table, lastRow - 1);
  const WaveSkipKeys skips = SkipKeysOf(table);
  std::int32_t cost = lastCosts[1];
  for (std::int32_t c = 0; c < table.cols; ++c) {
    if (c < 2) {
      last[c] = static_cast<std::int16_t>(KeyIncrement(lastCosts[c], 0));
      before[c] = static_cast<std::int16_t>(KeyIncrement(beforeCosts[c], 0));
      continue;
    }
    cost += CostIncrement(static_cast<std::uint16_t>(row.overBefore[-c] + skips.first));
    last[c] = static_cast<std::int16_t>(KeyIncrement(cost, 0));
    before[c] = static_cast<std::int16_t>(
        KeyIncrement(cost - CostIncrement(static_cast<std::uint16_t>(row.overAbove[-c] + skips.second)), 0));
  }
  if (lastRow == table.rows - 1) CostRow(table, lastRow)[table.cols - 1] = cost;
}

}  // namespace
}  // namespace cutweave
