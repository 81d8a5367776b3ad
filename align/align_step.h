// The abstract alignment step and the step that starts every chain.
#pragma once

#include "align/cost.h"
#include "align/move.h"
#include "align/scene.h"

namespace cutweave {

// The last move of an alignment of two list prefixes. Steps are small values;
// none is ever deleted through this interface.
class AlignStep {
 public:
  // Whether the move applies at its cell; only a valid step is ever stored.
  virtual bool IsValid() const = 0;
  // The total cost of the alignment that ends with this step.
  virtual cutweave::Cost Cost() const = 0;
  // The move code a cell keeps for this step.
  virtual Move Code() const = 0;
  // Appends the pairs of the whole chain ending with this step, earliest
  // first. Throws std::length_error past MaxPairs pairs.
  virtual void Collect(AlignedPairList& pairs) const = 0;

 protected:
  AlignStep() = default;
  AlignStep(const AlignStep&) = default;
  AlignStep& operator=(const AlignStep&) = default;
  ~AlignStep() = default;
};

// The step of cell (0, 0): nothing consumed, nothing paid, nothing to add.
class StartStep final : public AlignStep {
 public:
  bool IsValid() const override { return true; }
  cutweave::Cost Cost() const override { return 0; }
  Move Code() const override { return Move::Start; }
  void Collect(AlignedPairList&) const override {}
};

}  // namespace cutweave
