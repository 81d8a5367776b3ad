// The dynamic-programming table that aligns two scene lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "align/checks.h"
#include "align/cost.h"
#include "align/cost_rows.h"
#include "align/fill/fill_kernel.h"
#include "align/move_grid.h"
#include "align/moves.h"
#include "align/scene.h"

namespace cutweave {

// Cell (c, r) stands for the cheapest alignment of scenes 1 to c of the first
// list (the columns) with scenes 1 to r of the second (the rows), built of
// matches, skips and merges; ties go to the move offered first (match, skip
// of a first scene, skip of a second, merge of two first scenes, merge of
// two second). The whole table is filled on construction. Element 0 of each
// list is the placeholder that stands for "no scene used yet": no move reads
// it. A cell keeps only its 4-bit move code; costs are kept for the last
// three rows, and an older cell's cost is summed again along its chain when
// asked for.
class AlignmentTable final {
 public:
  // Fills the table over copies of both lists, each beginning with its
  // placeholder. Throws std::length_error "vector<T> too long" for more than
  // MaxCells cells and std::out_of_range for a list without its placeholder.
  AlignmentTable(SceneList first, SceneList second, std::int32_t skipcost, std::int32_t mergecost,
                 FillKernel kernel = FillKernel::Auto);

  // The lists refer to the table's own copies.
  AlignmentTable(const AlignmentTable&) = delete;
  AlignmentTable& operator=(const AlignmentTable&) = delete;

  // The cost of the cheapest alignment cell (c, r) stands for. Only the
  // element index c + r * Cols() is tested (std::out_of_range past the
  // grid), so a column outside its row names a cell of a neighbouring row.
  Cost CellCost(std::int32_t c, std::int32_t r) const;

  // The two lists, placeholders included, as the moves read them.
  TableLists Lists() const noexcept { return {firstScenes_, secondScenes_}; }

  // The pairs of the cheapest complete alignment, from the start of both
  // clips to their end. Throws std::length_error past MaxPairs pairs.
  AlignedPairList BestPath() const;

  // The steps of that same path, in the same order: each with its move, its
  // cell, its pair and what it adds, so that the steps' costs add up to
  // BestCost(). Throws std::length_error past MaxPairs steps.
  PathStepList BestSteps() const;

  // The total cost of the path BestPath gives.
  Cost BestCost() const noexcept { return bestCost_; }

  // Element counts of the two lists, placeholders included.
  std::int32_t Cols() const noexcept { return cols_; }
  std::int32_t Rows() const noexcept { return rows_; }

  // The move code of every cell.
  const MoveGrid& Moves() const noexcept { return moves_; }

  // Bytes the table keeps for its cells: move codes and held cost rows.
  std::size_t CellBytes() const noexcept { return moves_.ByteSize() + costRows_.ByteSize(); }

 private:
  // Fills every cell with `kernel` and gives the cost of the last one.
  Cost Fill(FillKernel kernel);
  Cost FillGeneric();
  void FillCell(std::int32_t c, std::int32_t r);

  // A cell while its candidates are offered: the move and cost it holds so
  // far, kept apart from the grid until the last candidate is in.
  struct OfferedCell {
    Move move = Move::Empty;
    Cost cost = 0;
  };

  // Offers the step of MoveRules[K] into cell (c, r) where it applies: it
  // enters an empty cell, or one holding a dearer step.
  template <std::size_t K>
  void Offer(OfferedCell& cell, std::int32_t c, std::int32_t r) const;
  // Writes the offered cell into cell (c, r) of the grid.
  void Store(std::int32_t c, std::int32_t r, const OfferedCell& cell);

  // The grid element of cell (c, r), tested against the grid's size.
  std::size_t CellIndex(std::int32_t c, std::int32_t r) const;

  // Rebuilding a stored step from its move code.
  template <class Visit>
  void WalkChain(std::int32_t c, std::int32_t r, Visit visit) const;
  Cost ChainCost(std::int32_t c, std::int32_t r) const;
  std::size_t ChainLength(std::int32_t c, std::int32_t r) const;
  void CollectChain(std::int32_t c, std::int32_t r, AlignedPairList& pairs) const;

  SceneList firstScenes_;
  SceneList secondScenes_;
  std::int32_t cols_;
  std::int32_t rows_;
  std::size_t cellCount_;
  AlignmentCosts costs_;
  MoveGrid moves_;
  CostRows costRows_;
  Cost bestCost_ = 0;
};

inline std::size_t AlignmentTable::CellIndex(std::int32_t c, std::int32_t r) const {
  const std::int64_t index = std::int64_t{c} + std::int64_t{r} * cols_;
  return CheckedIndex(index, cellCount_);
}

inline Cost AlignmentTable::CellCost(std::int32_t c, std::int32_t r) const {
  // With c within its row the element index comes down to testing r, with
  // no product to form.
  if (static_cast<std::uint32_t>(c) < static_cast<std::uint32_t>(cols_)) {
    static_cast<void>(CheckedIndex(r, static_cast<std::size_t>(rows_)));
  } else {
    const std::size_t index = CellIndex(c, r);
    c = static_cast<std::int32_t>(index % static_cast<std::size_t>(cols_));
    r = static_cast<std::int32_t>(index / static_cast<std::size_t>(cols_));
  }
  // An empty cell of a held row gives a stale cost, but the fill reads only
  // cells a move applies to, which are never empty.
  return costRows_.Holds(r) ? costRows_.Get(c, r) : ChainCost(c, r);
}

}  // namespace cutweave
