// The smallest distance between two rows' middle samples, and the marks it gives.
#include "tools/cutweave/picture_marks.h"

#include <algorithm>
#include <stdexcept>

namespace cutweave {
namespace {

using Samples = std::array<std::optional<PictureSignature>, 2>;

// The closest two samples of the sides, as scenes of different lengths put
// their thirds at slightly different moments of the shot.
std::optional<int> Distance(const Samples& a, const Samples& b) {
  std::optional<int> best;
  for (const auto& x : a)
    for (const auto& y : b)
      if (x && y) best = std::min(best.value_or(100), PictureDistance(*x, *y));
  return best;
}

bool IsOneSided(const AlignmentRow& row) { return row.pair.hasFirst != row.pair.hasSecond; }

const Samples& PresentSide(const AlignmentRow& row, const RowPictures& pictures) {
  return row.pair.hasFirst ? pictures.first : pictures.second;
}

}  // namespace

std::string_view PictureMarkName(PictureMark mark) {
  switch (mark) {
    case PictureMark::PicturesDiffer: return "pictures-differ";
    case PictureMark::MissedMatch: return "missed-match";
    case PictureMark::None: break;
  }
  return {};
}

std::vector<RowPictureCheck> CheckPictures(std::span<const AlignmentRow> rows, std::span<const RowPictures> pictures) {
  if (pictures.size() != rows.size()) throw std::invalid_argument("The picture checks need the samples of every row.");
  std::vector<RowPictureCheck> checks(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const AlignmentRow& row = rows[k];
    if (row.pair.hasFirst && row.pair.hasSecond) {
      checks[k].distance = Distance(pictures[k].first, pictures[k].second);
      if (checks[k].distance && *checks[k].distance > PicturesDifferAbove) checks[k].mark = PictureMark::PicturesDiffer;
      continue;
    }
    if (!IsOneSided(row)) continue;
    // The neighbours on either side that have a scene of the other clip only.
    for (const std::size_t other : {k - 1, k + 1}) {
      if (other >= rows.size() || !IsOneSided(rows[other]) || rows[other].pair.hasFirst == row.pair.hasFirst) continue;
      const auto distance = Distance(PresentSide(row, pictures[k]), PresentSide(rows[other], pictures[other]));
      if (!distance) continue;
      if (!checks[k].distance || *distance < *checks[k].distance) checks[k].distance = distance;
    }
    if (checks[k].distance && *checks[k].distance <= PicturesAgreeUpTo) checks[k].mark = PictureMark::MissedMatch;
  }
  return checks;
}

}  // namespace cutweave
