// A candidate step that extends the step of an earlier cell by one pair.
#pragma once

#include "align/align_step.h"
#include "align/cell_step.h"
#include "align/checks.h"

namespace cutweave {

// What a move builds: its code in the table's orientation, the step it
// extends, the total cost and the one pair it adds. A default-built step is
// invalid: it reads nothing and only its IsValid is ever asked.
class ChainStep final : public AlignStep {
 public:
  ChainStep() = default;
  ChainStep(Move move, const CellStep& predecessor, cutweave::Cost addition, const AlignedPair& pair) noexcept
      : valid_(true),
        move_(move),
        cost_(SaturatingAdd(predecessor.Cost(), addition)),
        predecessor_(predecessor),
        pair_(pair) {}

  bool IsValid() const override { return valid_; }
  cutweave::Cost Cost() const override { return cost_; }
  Move Code() const override { return move_; }
  void Collect(AlignedPairList& pairs) const override {
    if (!valid_) return;
    predecessor_.Collect(pairs);
    CheckPairListGrowth(pairs.size(), 1);
    pairs.push_back(pair_);
  }

  // The step this one extends.
  const CellStep& Predecessor() const noexcept { return predecessor_; }
  // The pair this step adds.
  const AlignedPair& Pair() const noexcept { return pair_; }

 private:
  bool valid_ = false;
  Move move_ = Move::Empty;
  cutweave::Cost cost_ = 0;
  CellStep predecessor_;
  AlignedPair pair_;
};

}  // namespace cutweave
