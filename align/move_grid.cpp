// The packed move codes of a table.
#include "align/move_grid.h"

namespace cutweave {

MoveGrid::MoveGrid(std::int32_t cols, std::int32_t rows)
    : stride_((static_cast<std::size_t>(cols) + 1) / 2),
      bytes_(stride_ * static_cast<std::size_t>(rows) + SlackBytes, CodePair{}) {}

}  // namespace cutweave
