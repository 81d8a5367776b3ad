// The cell costs the fill reads: the row being filled and the two before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "align/cost.h"

namespace cutweave {

// A candidate reads cells at most two rows back, so three rolling rows of
// costs serve the whole fill; older costs follow from the move codes.
class CostRows {
 public:
  // Room for three rows of `cols` costs; no row is held yet.
  explicit CostRows(std::int32_t cols);

  // Makes row r the newest row held, dropping row r - 3 and reusing its
  // room; rows are begun one after another from 0.
  void BeginRow(std::int32_t r) noexcept;

  // Whether the costs of row r >= 0 are held: a row begun and not yet dropped.
  bool Holds(std::int32_t r) const noexcept {
    return static_cast<std::uint64_t>(std::int64_t{newestRow_} - r) < std::uint64_t{RollingRows};
  }

  // The cost of cell (c, r) of a held row, 0 <= c < cols.
  Cost Get(std::int32_t c, std::int32_t r) const noexcept { return Row(r)[c]; }

  // Sets the cost of cell (c, r) of a held row, 0 <= c < cols.
  void Set(std::int32_t c, std::int32_t r, Cost cost) noexcept { Row(r)[c] = cost; }

  // Bytes held.
  std::size_t ByteSize() const noexcept { return costs_.capacity() * sizeof(Cost); }

  CostRows(const CostRows&) = delete;
  CostRows& operator=(const CostRows&) = delete;

 private:
  static constexpr std::int32_t RollingRows = 3;

  // The costs of held row r; element k of `rows_` is the row k rows above
  // the newest, so no division is needed to find a row.
  Cost* Row(std::int32_t r) const noexcept { return rows_[static_cast<std::size_t>(newestRow_ - r)]; }

  std::vector<Cost> costs_;
  std::array<Cost*, RollingRows> rows_{};
  std::int32_t newestRow_ = -1;
};

}  // namespace cutweave
