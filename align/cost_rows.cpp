// The rolling cost rows of a table's fill.
#include "align/cost_rows.h"

namespace cutweave {

CostRows::CostRows(std::int32_t cols) : costs_(static_cast<std::size_t>(cols) * RollingRows, 0) {
  for (std::size_t k = 0; k < rows_.size(); ++k) rows_[k] = costs_.data() + k * static_cast<std::size_t>(cols);
}

void CostRows::BeginRow(std::int32_t r) noexcept {
  Cost* const reused = rows_[RollingRows - 1];
  for (std::size_t k = RollingRows - 1; k > 0; --k) rows_[k] = rows_[k - 1];
  rows_[0] = reused;
  newestRow_ = r;
}

}  // namespace cutweave
