// The reference kernel: every cell through the exact rule, with nothing to speed it up.
#include "align/fill/kernels.h"
#include "align/fill/row_driver.h"

namespace cutweave {

Cost FillReference(const KernelTable& table) noexcept {
  for (std::int32_t r = 0; r < table.rows; ++r) FillCellsByRule(table, r, table.cols);
  return CostRow(table, table.rows - 1)[table.cols - 1];
}

}  // namespace cutweave
