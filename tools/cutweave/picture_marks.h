// Review marks from the pictures: matches whose pictures disagree, and neighbouring one-sided rows whose pictures agree.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cutweave/alignment.h"
#include "tools/cutweave/picture_signature.h"

namespace cutweave {

// A row's middle samples, a third and two thirds into each side's scene (the
// comparison clip's frames 8k + 1, 8k + 2, 8k + 5 and 8k + 6), which show the
// shot rather than the cuts around it. A signature is missing for an absent
// side and for a flat picture.
struct RowPictures {
  std::array<std::optional<PictureSignature>, 2> first;
  std::array<std::optional<PictureSignature>, 2> second;
};

enum class PictureMark {
  None,
  PicturesDiffer,  // a match or merge whose two sides show different pictures
  MissedMatch,     // a one-sided row beside a one-sided row of the other clip that shows the same pictures
};

// "pictures-differ" or "missed-match"; empty for None.
std::string_view PictureMarkName(PictureMark mark);

// A row's picture measure: the smallest PictureDistance between its side's
// middle samples and those of its counterpart (for a one-sided row, the
// neighbouring one-sided row of the other clip), and its mark.
struct RowPictureCheck {
  std::optional<int> distance;
  PictureMark mark = PictureMark::None;
};

// Two pictures farther apart than this (a correlation below 0.4) are
// different shots; re-encoded and rescaled frames of one shot stay far below
// it, unrelated pictures lie around 50.
inline constexpr int PicturesDifferAbove = 30;
// Two pictures this close or closer (a correlation of 0.8 or more) are one shot.
inline constexpr int PicturesAgreeUpTo = 10;

// One check per row; `pictures` holds one entry per row.
std::vector<RowPictureCheck> CheckPictures(std::span<const AlignmentRow> rows, std::span<const RowPictures> pictures);

}  // namespace cutweave
