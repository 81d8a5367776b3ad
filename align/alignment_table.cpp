// Filling the alignment table, and walking its chains back from the move codes.
#include "align/alignment_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "align/checks.h"
#include "align/fill/fast_fill.h"

namespace cutweave {
namespace {

// The element count of one list as a side of the grid. The product of both
// counts is taken in 64 bits so that no count wraps on its way to the test.
std::int32_t GridSide(std::size_t count, std::size_t otherCount) {
  std::uint64_t cells = 0;
  if (__builtin_mul_overflow(std::uint64_t{count}, std::uint64_t{otherCount}, &cells) ||
      cells > static_cast<std::uint64_t>(MaxCells)) {
    ThrowVectorTooLong();
  }
  // Beside an empty list there are no cells whatever this count is; the
  // missing placeholder is reported when the start step is stored.
  return static_cast<std::int32_t>(std::min<std::uint64_t>(count, static_cast<std::uint64_t>(MaxCells)));
}

}  // namespace

AlignmentTable::AlignmentTable(SceneList first, SceneList second, std::int32_t skipcost, std::int32_t mergecost,
                               FillKernel kernel)
    : firstScenes_(std::move(first)),
      secondScenes_(std::move(second)),
      cols_(GridSide(firstScenes_.size(), secondScenes_.size())),
      rows_(GridSide(secondScenes_.size(), firstScenes_.size())),
      cellCount_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)),
      costs_{skipcost, mergecost},
      moves_(cols_, rows_),
      costRows_(cols_) {
  costRows_.BeginRow(0);
  // The start step goes in through a tested access, so that a grid of zero
  // cells fails here; the fill stores only into cells within the grid.
  static_cast<void>(CellIndex(0, 0));
  Store(0, 0, OfferedCell{Move::Start, 0});
  bestCost_ = Fill(kernel);
}

// The moves' candidates in the table's order, which decides ties. Each
// reads only cells before (c, r) in the fill order, whose content is final.
// Inlined into the row loop so that what stays the same along a row is
// worked out once; each rule is picked by a constant, so that its addition
// is called directly.
[[gnu::always_inline]] inline void AlignmentTable::FillCell(std::int32_t c, std::int32_t r) {
  OfferedCell cell;
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (Offer<K>(cell, c, r), ...);
  }(std::make_index_sequence<MoveRules.size()>());
  Store(c, r, cell);
}

template <std::size_t K>
[[gnu::always_inline]] inline void AlignmentTable::Offer(OfferedCell& cell, std::int32_t c, std::int32_t r) const {
  constexpr MoveRule Rule = MoveRules[K];
  if (c < Rule.columns || r < Rule.rows) return;
  const Cost cost = SaturatingAdd(CellCost(c - Rule.columns, r - Rule.rows), Rule.addition(Lists(), costs_, c, r));
  // Which candidate wins depends on the data and defeats branch prediction,
  // so the choice is made by selection rather than by a jump.
  const bool taken = cell.move == Move::Empty || cost < cell.cost;
  cell.move = taken ? Rule.move : cell.move;
  cell.cost = taken ? cost : cell.cost;
}

inline void AlignmentTable::Store(std::int32_t c, std::int32_t r, const OfferedCell& cell) {
  // Only a cell that no candidate reached stays empty: cell (0, 0), which
  // holds the start step already.
  if (cell.move == Move::Empty) return;
  moves_.Set(c, r, cell.move);
  costRows_.Set(c, r, cell.cost);
}

Cost AlignmentTable::Fill(FillKernel kernel) {
  if (kernel == FillKernel::Generic) return FillGeneric();
  const Cost cost = FastFill(firstScenes_, secondScenes_, costs_.skipcost, costs_.mergecost, kernel, moves_);
  // The fast fill keeps its cost rows to itself: begin a row past the last
  // so that no row counts as held, and every cost comes from its chain.
  costRows_.BeginRow(rows_ + 2);
  return cost;
}

Cost AlignmentTable::FillGeneric() {
  for (std::int32_t r = 0; r < rows_; ++r) {
    if (r > 0) costRows_.BeginRow(r);
    for (std::int32_t c = 0; c < cols_; ++c) FillCell(c, r);
  }
  return CellCost(cols_ - 1, rows_ - 1);
}

AlignedPairList AlignmentTable::BestPath() const {
  AlignedPairList pairs;
  CollectChain(cols_ - 1, rows_ - 1, pairs);
  return pairs;
}

// Calls visit(move, c, r) for each step of the chain ending in cell (c, r),
// latest first, until the start step or until visit gives false. Every cell
// on the way is tested, so a damaged grid throws instead of reading outside.
//
// A chain enters a new row every step or two, and each row's codes lie in
// a cache line of their own that a large fill has long since pushed out of
// the cache; so the rows ahead are asked for in advance, each at the column
// where a straight line from the current cell to cell (0, 0) crosses it (a
// line holds 128 columns, so a chain that strays a little still finds it).
template <class Visit>
void AlignmentTable::WalkChain(std::int32_t c, std::int32_t r, Visit visit) const {
  constexpr std::int32_t RowsAhead = 32;
  std::int32_t fetched = r;  // the highest row not yet asked for lies below it
  for (;;) {
    static_cast<void>(CheckedIndex(c, static_cast<std::size_t>(cols_)));
    static_cast<void>(CheckedIndex(r, static_cast<std::size_t>(rows_)));
    for (; fetched > 0 && r - fetched < RowsAhead; --fetched) {
      const std::int64_t up = std::int64_t{r} - (fetched - 1);
      moves_.Prefetch(static_cast<std::int32_t>(c - up * c / r), fetched - 1);
    }
    const Move move = moves_.Get(c, r);
    if (move == Move::Start || move == Move::Empty || !visit(move, c, r)) return;
    const MoveRule* rule = RuleOf(move);
    c -= rule->columns;
    r -= rule->rows;
  }
}

// Every stored cost lies within +-2^61 (see cost.h). The latest steps of a
// stored chain add up to the difference of two stored costs, within +-2^62,
// so no partial sum saturates and adding the steps latest first gives
// exactly the cost the fill computed.
Cost AlignmentTable::ChainCost(std::int32_t c, std::int32_t r) const {
  Cost total = 0;
  WalkChain(c, r, [&](Move move, std::int32_t column, std::int32_t row) {
    if (costRows_.Holds(row)) {
      total = SaturatingAdd(total, costRows_.Get(column, row));
      return false;
    }
    total = SaturatingAdd(total, RuleOf(move)->addition(Lists(), costs_, column, row));
    return true;
  });
  return total;
}

std::size_t AlignmentTable::ChainLength(std::int32_t c, std::int32_t r) const {
  std::size_t length = 0;
  WalkChain(c, r, [&](Move, std::int32_t, std::int32_t) {
    ++length;
    return true;
  });
  return length;
}

// Every move goes back by at least one column or row, so a chain ending in
// cell (c, r) has at most c + r steps. Within that bound its pairs are
// gathered latest first in one walk and turned round; a chain that might
// not fit a pair list is measured by a walk of its own first.
void AlignmentTable::CollectChain(std::int32_t c, std::int32_t r, AlignedPairList& pairs) const {
  const std::size_t first = pairs.size();
  const std::size_t bound = static_cast<std::size_t>(c) + static_cast<std::size_t>(r);
  if (first > static_cast<std::size_t>(MaxPairs) || bound > static_cast<std::size_t>(MaxPairs) - first) {
    const std::size_t length = ChainLength(c, r);
    CheckPairListGrowth(first, length);
    std::size_t next = first + length;
    pairs.resize(next);
    WalkChain(c, r, [&](Move move, std::int32_t column, std::int32_t row) {
      pairs[--next] = RuleOf(move)->pair(Lists(), column, row);
      return true;
    });
    return;
  }
  pairs.reserve(first + bound);
  WalkChain(c, r, [&](Move move, std::int32_t column, std::int32_t row) {
    pairs.push_back(RuleOf(move)->pair(Lists(), column, row));
    return true;
  });
  std::reverse(pairs.begin() + static_cast<std::ptrdiff_t>(first), pairs.end());
}

PathStepList AlignmentTable::BestSteps() const {
  const std::size_t length = ChainLength(cols_ - 1, rows_ - 1);
  CheckPairListGrowth(0, length);
  PathStepList steps(length);
  std::size_t next = length;
  WalkChain(cols_ - 1, rows_ - 1, [&](Move move, std::int32_t column, std::int32_t row) {
    steps[--next] = MakePathStep(Lists(), costs_, move, column, row);
    return true;
  });
  return steps;
}

}  // namespace cutweave
