// The dynamic-programming table that aligns two scene lists, and its swapped view.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "align/cell_step.h"
#include "align/checks.h"
#include "align/cost.h"
#include "align/cost_rows.h"
#include "align/fill/fill_kernel.h"
#include "align/move_grid.h"
#include "align/path_step.h"
#include "align/scene.h"
#include "align/scene_grid.h"
#include "align/step_facts.h"

namespace cutweave {

class AlignmentTable;

// The table with its two lists exchanged: its first list is the table's
// second, cell (a, b) is the table's (b, a), and the pairs it makes come out
// in the table's orientation.
class SwappedGrid final : public SceneGrid {
 public:
  explicit SwappedGrid(const AlignmentTable& table) noexcept : table_(table) {}

  CellStep Cell(std::int32_t a, std::int32_t b) const override;
  Scene FirstScene(std::int32_t k) const override;
  Scene SecondScene(std::int32_t k) const override;
  AlignedPair MakeSecondOnly(const Scene& second) const override { return {true, false, second, Scene{}}; }
  AlignedPair MakeFirstOnly(const Scene& first) const override { return {false, true, Scene{}, first}; }
  AlignedPair MakePair(const Scene& first, const Scene& second) const override { return {true, true, second, first}; }
  Move TableMove(Move move) const override { return Swapped(move); }

 private:
  const AlignmentTable& table_;
};

// Cell (c, r) stands for the cheapest alignment of scenes 1 to c of the first
// list (the columns) with scenes 1 to r of the second (the rows), built of
// matches, skips and merges; ties go to the move offered first (match, skip
// of a first scene, skip of a second, merge of two first scenes, merge of
// two second). The whole table is filled on construction. Element 0 of each
// list is the placeholder that stands for "no scene used yet": no move reads
// it. A cell keeps only its 4-bit move code; costs are kept for the last
// three rows, and an older cell's cost is summed again along its chain when
// asked for.
class AlignmentTable final : public SceneGrid {
 public:
  // Fills the table over copies of both lists, each beginning with its
  // placeholder. Throws std::length_error "vector<T> too long" for more than
  // MaxCells cells and std::out_of_range for a list without its placeholder.
  AlignmentTable(SceneList first, SceneList second, std::int32_t skipcost, std::int32_t mergecost,
                 FillKernel kernel = FillKernel::Auto);

  // The table's swapped view refers to the table itself.
  AlignmentTable(const AlignmentTable&) = delete;
  AlignmentTable& operator=(const AlignmentTable&) = delete;

  CellStep Cell(std::int32_t c, std::int32_t r) const override;
  Scene FirstScene(std::int32_t k) const override;
  Scene SecondScene(std::int32_t k) const override;
  AlignedPair MakeSecondOnly(const Scene& second) const override { return {false, true, Scene{}, second}; }
  AlignedPair MakeFirstOnly(const Scene& first) const override { return {true, false, first, Scene{}}; }
  AlignedPair MakePair(const Scene& first, const Scene& second) const override { return {true, true, first, second}; }
  Move TableMove(Move move) const override { return move; }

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
  friend class CellStep;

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

  // Takes the candidate into `cell` if it is valid and the cell is empty or
  // holds a dearer step.
  template <std::derived_from<AlignStep> Step>
  void Offer(OfferedCell& cell, const Step& candidate);
  // Writes the offered cell into cell (c, r) of the grid.
  void Store(std::int32_t c, std::int32_t r, const OfferedCell& cell);

  // The grid element of cell (c, r), tested against the grid's size.
  std::size_t CellIndex(std::int32_t c, std::int32_t r) const;

  // Rebuilding a stored step from its move code.
  ListPair<false> Lists() const noexcept { return {firstScenes_, secondScenes_}; }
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
  std::int32_t skipcost_;
  std::int32_t mergecost_;
  MoveGrid moves_;
  CostRows costRows_;
  SwappedGrid swapped_;
  Cost bestCost_ = 0;
};

inline std::size_t AlignmentTable::CellIndex(std::int32_t c, std::int32_t r) const {
  const std::int64_t index = std::int64_t{c} + std::int64_t{r} * cols_;
  return CheckedIndex(index, cellCount_);
}

inline CellStep AlignmentTable::Cell(std::int32_t c, std::int32_t r) const {
  // Only the element index c + r * cols is tested. With c within its row
  // that comes down to testing r, with no product to form; any other c may
  // still name a cell of a neighbouring row.
  if (static_cast<std::uint32_t>(c) < static_cast<std::uint32_t>(cols_)) {
    static_cast<void>(CheckedIndex(r, static_cast<std::size_t>(rows_)));
  } else {
    const std::size_t index = CellIndex(c, r);
    c = static_cast<std::int32_t>(index % static_cast<std::size_t>(cols_));
    r = static_cast<std::int32_t>(index / static_cast<std::size_t>(cols_));
  }
  // An empty cell of a held row gives a stale cost, but an invalid step is
  // only ever asked whether it is valid.
  return CellStep(*this, c, r, costRows_.Holds(r) ? costRows_.Get(c, r) : ChainCost(c, r));
}

// cols and rows are the two lists' sizes in every table that was built.
inline Scene AlignmentTable::FirstScene(std::int32_t k) const {
  return firstScenes_[CheckedIndex(k, static_cast<std::size_t>(cols_))];
}

inline Scene AlignmentTable::SecondScene(std::int32_t k) const {
  return secondScenes_[CheckedIndex(k, static_cast<std::size_t>(rows_))];
}

inline CellStep SwappedGrid::Cell(std::int32_t a, std::int32_t b) const { return table_.Cell(b, a); }
inline Scene SwappedGrid::FirstScene(std::int32_t k) const { return table_.SecondScene(k); }
inline Scene SwappedGrid::SecondScene(std::int32_t k) const { return table_.FirstScene(k); }

}  // namespace cutweave
