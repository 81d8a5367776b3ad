// The exact fill: every cell through the 64-bit saturating rule.
#include "align/fill/exact.h"

#include <vector>

#include "align/fill/cell_rule.h"

namespace cutweave {
namespace {

// first c's length and the span of first c - 1 and c, per column; entries
// the fill never reads (the placeholder's) stay 0.
struct ColumnLengths {
  std::vector<Cost> length;
  std::vector<Cost> span;
};

// Serves both lists: FillExact calls it once for the columns and once for the rows.
ColumnLengths LengthsOf(std::span<const Scene> scenes) {
  ColumnLengths lengths{std::vector<Cost>(scenes.size(), 0), std::vector<Cost>(scenes.size(), 0)};
  for (std::size_t k = 1; k < scenes.size(); ++k) {
    lengths.length[k] = SceneLength(scenes[k]);
    // At k = 1 the span would start at the placeholder; ChooseCell reads spans only from index 2
    // on.
    if (k >= 2) lengths.span[k] = SpanLength(scenes[k - 1], scenes[k]);
  }
  return lengths;
}

}  // namespace

// Both lists need at least their placeholder, since the result is read from the last row and
// column.
Cost FillExact(std::span<const Scene> first, std::span<const Scene> second, std::int32_t skipcost,
               std::int32_t mergecost, MoveGrid& moves) {
  const auto cols = static_cast<std::int32_t>(first.size());
  const auto rows = static_cast<std::int32_t>(second.size());
  const ColumnLengths columns = LengthsOf(first);
  const ColumnLengths rowLengths = LengthsOf(second);
  // Three rows are enough because a merge of two second-list scenes reaches back no further than r
  // - 2.
  std::vector<Cost> costs(3 * first.size(), 0);
  // Row 3 overwrites row 0's slot while rows 1 and 2 stay intact as its above2 and above.
  const auto row = [&costs, &first](std::int32_t r) {
    return costs.data() + static_cast<std::size_t>(r % 3) * first.size();
  };
  for (std::int32_t r = 0; r < rows; ++r) {
    Cost* here = row(r);
    // For rows 0 and 1 the missing predecessors point at `here` merely to stay valid pointers.
    const Cost* above = r >= 1 ? row(r - 1) : here;
    const Cost* above2 = r >= 2 ? row(r - 2) : here;
    const auto k = static_cast<std::size_t>(r);
    for (std::int32_t c = 0; c < cols; ++c) {
      const auto j = static_cast<std::size_t>(c);
      const CellLengths lengths{columns.length[j], columns.span[j], rowLengths.length[k], rowLengths.span[k]};
      const CellChoice choice = ChooseCell(c, r, above2, above, here, lengths, skipcost, mergecost);
      // Stored before the next column, whose SkipFirst candidate reads it as here[c - 1].
      here[c] = choice.cost;
      moves.Set(c, r, choice.move);
    }
  }
  return row(rows - 1)[cols - 1];
}

}  // namespace cutweave
