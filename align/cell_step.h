// The step a cell of an alignment table holds, handed out as a small value.
#pragma once

#include <cstdint>

#include "align/align_step.h"

namespace cutweave {

class AlignmentTable;

// A cell keeps only its move code; this value adds the cell's place and its
// cost, so that the chain it ends can be walked back through the table. Its
// move code is looked up only when asked for: the fill reads nothing but the
// cost of the cells it extends. An empty cell gives an invalid step.
class CellStep final : public AlignStep {
 public:
  // The step of an empty cell outside any table.
  CellStep() = default;
  CellStep(const AlignmentTable& table, std::int32_t c, std::int32_t r, cutweave::Cost cost) noexcept
      : table_(&table), column_(c), row_(r), cost_(cost) {}

  bool IsValid() const override { return Code() != Move::Empty; }
  cutweave::Cost Cost() const override { return cost_; }
  Move Code() const override;
  void Collect(AlignedPairList& pairs) const override;

  // The cell's place in its table.
  std::int32_t Column() const noexcept { return column_; }
  std::int32_t Row() const noexcept { return row_; }

 private:
  const AlignmentTable* table_ = nullptr;
  std::int32_t column_ = 0;
  std::int32_t row_ = 0;
  cutweave::Cost cost_ = 0;
};

}  // namespace cutweave
