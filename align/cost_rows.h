// The cell costs the fill reads: the row being filled and the two before it.
#pragma once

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

  // Makes row r the newest row held, dropping row r - 3; rows are begun one
  // after another from 0.
  void BeginRow(std::int32_t r) noexcept { newestRow_ = r; }

  // Whether the costs of row r are held: a row begun and not yet dropped.
  bool Holds(std::int32_t r) const noexcept { return r >= 0 && r <= newestRow_ && r > newestRow_ - kRollingRows; }

  // The cost of cell (c, r) of a held row, 0 <= c < cols.
  Cost Get(std::int32_t c, std::int32_t r) const noexcept { return costs_[Slot(c, r)]; }

  // Sets the cost of cell (c, r) of a held row, 0 <= c < cols.
  void Set(std::int32_t c, std::int32_t r, Cost cost) noexcept { costs_[Slot(c, r)] = cost; }

  // Bytes held.
  std::size_t ByteSize() const noexcept { return costs_.capacity() * sizeof(Cost); }

 private:
  static constexpr std::int32_t kRollingRows = 3;

  std::size_t Slot(std::int32_t c, std::int32_t r) const noexcept {
    return static_cast<std::size_t>(r % kRollingRows) * cols_ + static_cast<std::size_t>(c);
  }

  std::size_t cols_;
  std::int32_t newestRow_ = -1;
  std::vector<Cost> costs_;
};

}  // namespace cutweave
