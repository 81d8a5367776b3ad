// The rows of the public alignment, made from the steps of a best path.
#pragma once

#include <cstdint>
#include <span>

#include "align/moves.h"
#include "align/scene.h"
#include "cutweave/alignment.h"

namespace cutweave {

// The kind of row a move stands for; Empty and Start stand for none and give Match.
RowKind RowKindOf(Move move) noexcept;

// The row of one step: its kind, pair and cost, the scenes it takes of each
// list, and d and the shift when it has both sides.
AlignmentRow RowOf(const PathStep& step);

// The alignment made of these steps, in order, with their total.
Alignment AlignmentOf(std::span<const PathStep> steps, Cost totalCost, AlignmentCosts costs);

// The list with the placeholder the table expects in front.
SceneList WithPlaceholder(std::span<const Scene> scenes);

}  // namespace cutweave
