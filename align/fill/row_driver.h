// The one row driver every kernel runs on: edge cells by the exact rule, the rest by the kernel's row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "align/cost.h"
#include "align/fill/cell_rule.h"
#include "align/fill/kernels.h"
#include "align/move.h"

// Each kernel file includes this with its own instruction set; internal
// linkage keeps every copy to its own file (see cell_rule.h).
namespace cutweave {
namespace {

// The rolling cost row that holds row r.
inline std::int32_t* CostRow(const KernelTable& table, std::int32_t r) noexcept {
  return table.costRows + static_cast<std::size_t>(r % 3) * table.rowLength;
}

// The codes of row r in the grid, which holds rows from moveFirstRow on.
inline std::uint8_t* MoveRow(const KernelTable& table, std::int32_t r) noexcept {
  return table.moves + static_cast<std::size_t>(r - table.moveFirstRow) * table.moveStride;
}

inline void SetNibble(std::uint8_t* row, std::int32_t c, Move move) noexcept {
  const auto code = static_cast<std::uint8_t>(move);
  std::uint8_t& pair = row[c / 2];
  pair = (c & 1) != 0 ? static_cast<std::uint8_t>(pair | (code << 4)) : code;
}

// Cells (c, r) for c below `end`, one by one, through the exact cell rule;
// their costs are known to fit the 32-bit row.
inline void FillCellsByRule(const KernelTable& table, std::int32_t r, std::int32_t end) noexcept {
  std::int32_t* here = CostRow(table, r);
  const std::int32_t* above = r >= 1 ? CostRow(table, r - 1) : here;
  const std::int32_t* above2 = r >= 2 ? CostRow(table, r - 2) : here;
  std::uint8_t* moves = MoveRow(table, r);
  for (std::int32_t c = 0; c < end; ++c) {
    const CellLengths lengths{table.firstLength[c], table.firstSpan[c], table.secondLength[r],
                              table.secondSpan[r]};
    const CellChoice choice = ChooseCell(c, r, above2, above, here, lengths, table.skipcost, table.mergecost);
    here[c] = static_cast<std::int32_t>(choice.cost);
    SetNibble(moves, c, choice.move);
  }
}

// Fills every row: the first two rows and the first two columns of each,
// where some candidates are invalid, by the exact rule, and cells (2.., r)
// of every later row by `fillInterior(table, r)`, where every candidate is
// valid. Gives the final cell's cost.
template <class InteriorRow>
Cost FillRows(const KernelTable& table, InteriorRow fillInterior) noexcept {
  for (std::int32_t r = 0; r < table.rows; ++r) {
    if (r < 2 || table.cols <= 2) {
      FillCellsByRule(table, r, table.cols);
    } else {
      FillCellsByRule(table, r, 2);
      fillInterior(table, r);
    }
  }
  return CostRow(table, table.rows - 1)[table.cols - 1];
}

}  // namespace
}  // namespace cutweave
