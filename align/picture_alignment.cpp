// The alignment whose cost also weighs the pictures: the exact 64-bit rule with a picture addend per cell.
//
// The fast fill's kernels are proven for costs built of lengths alone; a term
// that differs from cell to cell is outside those bounds, so this fill runs
// every cell through the saturating rule, and only when pictures are asked for.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "align/checks.h"
#include "align/cost.h"
#include "cutweave/pictures.h"

namespace cutweave {
namespace {

// Signature cells in steps of 1/4096: |cell| <= 1 fits 16 bits, and for two
// unit-length signatures the dot product of the steps stays below 2^25, so
// it is summed exactly in 32 bits, in any order, which lets it vectorise.
constexpr double Steps = 4096;
constexpr std::int32_t Cells = PictureSignature::Size * PictureSignature::Size;

struct SteppedSignature {
  bool present = false;
  std::array<std::int16_t, Cells> cells{};
};

std::vector<SteppedSignature> Stepped(ScenePictures pictures) {
  std::vector<SteppedSignature> stepped(pictures.size());
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    if (!pictures[k]) continue;
    stepped[k].present = true;
    for (std::size_t j = 0; j < stepped[k].cells.size(); ++j)
      stepped[k].cells[j] =
          static_cast<std::int16_t>(std::lround(std::clamp(pictures[k]->cells[j], -1.0f, 1.0f) * Steps));
  }
  return stepped;
}

// 50 x (1 - correlation), rounded half up, within 0 to 100.
std::int32_t SteppedDistance(const SteppedSignature& a, const SteppedSignature& b) {
  std::int32_t dot = 0;
  for (std::size_t k = 0; k < a.cells.size(); ++k) dot += std::int32_t{a.cells[k]} * b.cells[k];
  constexpr std::int64_t One = static_cast<std::int64_t>(Steps * Steps);
  const std::int64_t correlation = std::clamp<std::int64_t>(dot, -One, One);
  return static_cast<std::int32_t>((50 * (One - correlation) + One / 2) / One);
}

enum class Step : std::uint8_t { Start, Match, SkipFirst, SkipSecond, MergeFirst, MergeSecond };

struct Lengths {
  std::vector<Cost> length;  // of scene k - 1, at k
  std::vector<Cost> span;    // of scenes k - 2 and k - 1 merged, at k >= 2
};

Lengths LengthsOf(std::span<const Scene> scenes) {
  Lengths lengths{std::vector<Cost>(scenes.size() + 1, 0), std::vector<Cost>(scenes.size() + 1, 0)};
  for (std::size_t k = 1; k <= scenes.size(); ++k) {
    lengths.length[k] = SceneLength(scenes[k - 1]);
    if (k >= 2) lengths.span[k] = SpanLength(scenes[k - 2], scenes[k - 1]);
  }
  return lengths;
}

// The table: cell (c, r) for c scenes of the first list and r of the second
// used; costs of the last three rows, the step of every cell.
class PictureTable {
 public:
  PictureTable(std::span<const Scene> first, std::span<const Scene> second, AlignmentCosts costs,
               ScenePictures firstPictures, ScenePictures secondPictures, std::int32_t weight)
      : first_(first),
        second_(second),
        costs_(costs),
        weight_(weight),
        cols_(first.size() + 1),
        rows_(second.size() + 1),
        firstPictures_(Stepped(firstPictures)),
        secondPictures_(Stepped(secondPictures)) {
    if (static_cast<std::int64_t>(cols_) * static_cast<std::int64_t>(rows_) > MaxCells) ThrowVectorTooLong();
    steps_.assign(cols_ * rows_, Step::Start);
    Fill();
  }

  Alignment Path() const;

 private:
  // The picture term of first scene c - 1 with second scene r - 1 (cells' numbering).
  Cost Term(std::size_t c, std::size_t r) const {
    const SteppedSignature& first = firstPictures_[c - 1];
    const SteppedSignature& second = secondPictures_[r - 1];
    if (!first.present || !second.present) return 0;
    return Cost{weight_} * (SteppedDistance(first, second) - PictureDistancePivot);
  }
  // What each move adds at cell (c, r), given the picture terms it needs:
  // `term` of first c with second r, `left` of first c - 1 with second r,
  // `up` of first c with second r - 1.
  Cost MatchAdds(std::size_t c, std::size_t r, Cost term) const {
    return SaturatingAdd(MatchCost(firstLengths_.length[c], secondLengths_.length[r]), term);
  }
  Cost MergeFirstAdds(std::size_t c, std::size_t r, Cost term, Cost left) const {
    return SaturatingAdd(MergeCost(costs_.mergecost, firstLengths_.span[c], secondLengths_.length[r]),
                         std::min(left, term));
  }
  Cost MergeSecondAdds(std::size_t c, std::size_t r, Cost term, Cost up) const {
    return SaturatingAdd(MergeCost(costs_.mergecost, secondLengths_.span[r], firstLengths_.length[c]),
                         std::min(up, term));
  }
  void Fill();

  std::span<const Scene> first_, second_;
  AlignmentCosts costs_;
  std::int32_t weight_;
  std::size_t cols_, rows_;
  std::vector<SteppedSignature> firstPictures_, secondPictures_;
  Lengths firstLengths_ = LengthsOf(first_), secondLengths_ = LengthsOf(second_);
  std::vector<Step> steps_;
  Cost total_ = 0;
};

// Candidates in Align's order; a later one wins only when strictly cheaper.
void PictureTable::Fill() {
  std::vector<Cost> costs(3 * cols_, 0);
  const auto row = [&](std::size_t r) { return costs.data() + (r % 3) * cols_; };
  // Each term is worked out once, for its row and the next one's merges.
  std::vector<Cost> terms(2 * cols_, 0);
  for (std::size_t r = 0; r < rows_; ++r) {
    Cost* here = row(r);
    const Cost* above = r >= 1 ? row(r - 1) : here;
    const Cost* above2 = r >= 2 ? row(r - 2) : here;
    Cost* termsHere = terms.data() + (r % 2) * cols_;
    const Cost* termsAbove = terms.data() + ((r + 1) % 2) * cols_;
    for (std::size_t c = 1; r >= 1 && c < cols_; ++c) termsHere[c] = Term(c, r);
    for (std::size_t c = 0; c < cols_; ++c) {
      Cost best = 0;
      Step step = Step::Start;
      bool offered = false;
      const auto offer = [&](Cost cost, Step candidate) {
        if (!offered || cost < best) best = cost, step = candidate, offered = true;
      };
      if (c >= 1 && r >= 1) offer(SaturatingAdd(above[c - 1], MatchAdds(c, r, termsHere[c])), Step::Match);
      if (c >= 1) offer(SaturatingAdd(here[c - 1], SkipCost(costs_.skipcost)), Step::SkipFirst);
      if (r >= 1) offer(SaturatingAdd(above[c], SkipCost(costs_.skipcost)), Step::SkipSecond);
      if (c >= 2 && r >= 1)
        offer(SaturatingAdd(above[c - 2], MergeFirstAdds(c, r, termsHere[c], termsHere[c - 1])), Step::MergeFirst);
      if (r >= 2 && c >= 1)
        offer(SaturatingAdd(above2[c - 1], MergeSecondAdds(c, r, termsHere[c], termsAbove[c])), Step::MergeSecond);
      here[c] = best;
      steps_[c + r * cols_] = step;
    }
  }
  total_ = row(rows_ - 1)[cols_ - 1];
}

Alignment PictureTable::Path() const {
  Alignment alignment{.rows = {}, .totalCost = total_, .costs = costs_};
  std::size_t c = cols_ - 1, r = rows_ - 1;
  const auto index = [](std::size_t k) { return static_cast<std::int32_t>(k); };
  while (c > 0 || r > 0) {
    AlignmentRow row;
    std::size_t takenFirst = 0, takenSecond = 0;
    switch (steps_[c + r * cols_]) {
      case Step::Match:
        row.kind = RowKind::Match, takenFirst = 1, takenSecond = 1, row.cost = MatchAdds(c, r, Term(c, r));
        break;
      case Step::SkipFirst:
        row.kind = RowKind::FirstOnly, takenFirst = 1, row.cost = SkipCost(costs_.skipcost);
        break;
      case Step::SkipSecond:
        row.kind = RowKind::SecondOnly, takenSecond = 1, row.cost = SkipCost(costs_.skipcost);
        break;
      case Step::MergeFirst:
        row.kind = RowKind::MergeFirst, takenFirst = 2, takenSecond = 1,
        row.cost = MergeFirstAdds(c, r, Term(c, r), Term(c - 1, r));
        break;
      case Step::MergeSecond:
        row.kind = RowKind::MergeSecond, takenFirst = 1, takenSecond = 2,
        row.cost = MergeSecondAdds(c, r, Term(c, r), Term(c, r - 1));
        break;
      case Step::Start:
        throw std::logic_error("The picture alignment's path ends before both lists are used.");
    }
    row.firstScenes = {index(c - takenFirst), index(takenFirst)};
    row.secondScenes = {index(r - takenSecond), index(takenSecond)};
    row.pair = PairIn(row, first_, second_);
    if (row.pair.hasFirst && row.pair.hasSecond)
      row.d = LengthDifference(SceneLength(row.pair.first), SceneLength(row.pair.second));
    alignment.rows.push_back(row);
    c -= takenFirst, r -= takenSecond;
  }
  std::reverse(alignment.rows.begin(), alignment.rows.end());
  return alignment;
}

}  // namespace

Alignment AlignWithPictures(std::span<const Scene> first, std::span<const Scene> second, AlignmentCosts costs,
                            ScenePictures firstPictures, ScenePictures secondPictures, std::int32_t weight) {
  if (firstPictures.size() != first.size() || secondPictures.size() != second.size())
    throw std::invalid_argument("Each scene list needs one picture entry per scene.");
  if (weight < 0 || weight > MaxPictureWeight)
    throw std::invalid_argument("The picture weight " + std::to_string(weight) + " lies outside 0 to " +
                                std::to_string(MaxPictureWeight) + ".");
  return PictureTable(first, second, costs, firstPictures, secondPictures, weight).Path();
}

}  // namespace cutweave
