// The rolling cost rows of a table's fill.
#include "align/cost_rows.h"

namespace cutweave {

CostRows::CostRows(std::int32_t cols)
    : cols_(static_cast<std::size_t>(cols)), costs_(cols_ * static_cast<std::size_t>(kRollingRows), 0) {}

}  // namespace cutweave
