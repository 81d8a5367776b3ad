// The strips' first fill keeping their state by blocks, and the walk back that fills each block again.
#include "align/fill/checkpointed_path.h"

#include <algorithm>
#include <cstring>

#include "align/fill/fast_fill.h"
#include "align/fill/run_kernel.h"
#include "align/move_grid.h"
#include "align/moves.h"

namespace cutweave {
namespace {

// The state the strips carry into a block's first row: both rows of
// increments, and columns 0 and 1 of the three cost rows (the strips read
// no other cost; see FillWaveRows). The first block's is the state a fill
// starts from.
struct BlockState {
  std::vector<std::uint16_t> increments;
  std::int32_t edgeCosts[3][2];
};

class Checkpoints {
 public:
  Checkpoints(const KernelTable& table, std::int32_t lanes, std::int32_t stripsPerBlock)
      : table_(table), rowsPerBlock_(stripsPerBlock * lanes) {
    const std::int32_t strips = (table.rows - 2) / lanes;
    blocks_ = std::max<std::int32_t>(1, (strips + stripsPerBlock - 1) / stripsPerBlock);
    states_.resize(static_cast<std::size_t>(blocks_));
  }

  std::int32_t Blocks() const noexcept { return blocks_; }
  std::int32_t Begin(std::int32_t block) const noexcept { return block == 0 ? 0 : 2 + block * rowsPerBlock_; }
  std::int32_t End(std::int32_t block) const noexcept {
    return block == blocks_ - 1 ? table_.rows : 2 + (block + 1) * rowsPerBlock_;
  }
  std::int32_t MostRows() const noexcept {
    std::int32_t most = 0;
    for (std::int32_t block = 0; block < blocks_; ++block) most = std::max(most, End(block) - Begin(block));
    return most;
  }

  void Save(std::int32_t block) {
    BlockState& state = states_[static_cast<std::size_t>(block)];
    state.increments.assign(table_.waveRows, table_.waveRows + IncrementCount());
    for (std::size_t row = 0; row < 3; ++row) {
      std::memcpy(state.edgeCosts[row], table_.costRows + row * table_.rowLength, sizeof state.edgeCosts[row]);
    }
  }

  void Restore(std::int32_t block) const noexcept {
    const BlockState& state = states_[static_cast<std::size_t>(block)];
    std::copy(state.increments.begin(), state.increments.end(), table_.waveRows);
    for (std::size_t row = 0; row < 3; ++row) {
      std::memcpy(table_.costRows + row * table_.rowLength, state.edgeCosts[row], sizeof state.edgeCosts[row]);
    }
  }

 private:
  std::size_t IncrementCount() const noexcept { return 4 * table_.waveRowLength; }

  const KernelTable& table_;
  std::int32_t rowsPerBlock_;
  std::int32_t blocks_ = 1;
  std::vector<BlockState> states_;
};

}  // namespace

std::optional<CheckpointedPath> BestPathByCheckpoints(std::span<const Scene> first, std::span<const Scene> second,
                                                      std::int32_t skipcost, std::int32_t mergecost,
                                                      WaveRowsFunction fill, std::int32_t lanes,
                                                      std::int32_t stripsPerBlock) {
  std::optional<KernelInput> input = KernelInput::Prepare(first, second, skipcost, mergecost);
  if (!input) return std::nullopt;
  const auto cols = static_cast<std::int32_t>(first.size());
  MoveGrid probe(1, 1);
  KernelTable table = input->TableFor(probe);
  if (!WaveStripsFit(table, lanes)) return std::nullopt;

  Checkpoints checkpoints(table, lanes, std::max(stripsPerBlock, 1));
  MoveGrid block(cols, checkpoints.MostRows());
  table = input->TableFor(block);
  CheckpointedPath path;
  for (std::int32_t k = 0; k < checkpoints.Blocks(); ++k) {
    checkpoints.Save(k);
    table.moveFirstRow = checkpoints.Begin(k);
    path.cost = fill(table, checkpoints.Begin(k), checkpoints.End(k));
  }

  // The last block's codes are still in the grid. Every move goes left or
  // stays, so a block before it is filled again only up to the column the
  // walk enters it at: a cell depends on none to its right.
  std::int32_t c = cols - 1;
  std::int32_t r = table.rows - 1;
  for (std::int32_t k = checkpoints.Blocks() - 1; k >= 0; --k) {
    const std::int32_t begin = checkpoints.Begin(k);
    if (k < checkpoints.Blocks() - 1) {
      checkpoints.Restore(k);
      KernelTable left = table;
      left.cols = std::max(c + 1, std::min(cols, 3));
      left.moveRowBytes = static_cast<std::size_t>(left.cols + 1) / 2;
      left.moveFirstRow = begin;
      static_cast<void>(fill(left, begin, checkpoints.End(k)));
    }
    while (r >= begin) {
      const Move move = block.Get(c, r - begin);
      if (move == Move::Start || move == Move::Empty) return path;
      path.latestFirst.push_back({move, c, r});
      const MoveRule* rule = RuleOf(move);
      c -= rule->columns;
      r -= rule->rows;
    }
  }
  return path;
}

std::optional<CheckpointedPath> BestPathByCheckpoints(std::span<const Scene> first, std::span<const Scene> second,
                                                      std::int32_t skipcost, std::int32_t mergecost,
                                                      FillKernel kernel) {
  if (kernel == FillKernel::Auto) kernel = BestFastFillKernel();
  if (kernel == FillKernel::Avx512 && FastFillSupports(kernel)) {
    return BestPathByCheckpoints(first, second, skipcost, mergecost, FillWaveRowsAvx512, 32);
  }
  if (kernel == FillKernel::Avx2 && FastFillSupports(kernel)) {
    return BestPathByCheckpoints(first, second, skipcost, mergecost, FillWaveRowsAvx2, 16);
  }
  return std::nullopt;
}

}  // namespace cutweave
