// The picture signature against scaling, coding noise and brightness, and the marks it gives rows.
#include "tools/cutweave/picture_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>

#include "host/script_environment.h"

namespace cutweave {
namespace {

// A YV12 frame of `width` x `height` whose luma at (u, v) in [0, 1) is `luma(u, v)`.
PVideoFrame Picture(ScriptEnvironment& env, int width, int height, const std::function<double(double, double)>& luma) {
  VideoInfo vi;
  vi.width = width;
  vi.height = height;
  vi.pixel_type = VideoInfo::CS_YV12;
  PVideoFrame frame = env.NewVideoFrame(vi);
  // Only luma is filled. It is sampled at pixel centres, so a shape covers the same part of the
  // picture at any size: the first column has u = 0.5 / 640 in one frame and 0.5 / 352 in another.
  for (int y = 0; y < height; ++y) {
    // Rows start one pitch apart, which may be more than the width, so the row pointer is worked
    // out afresh for each y.
    BYTE* row = frame->GetWritePtr(PLANAR_Y) + static_cast<std::ptrdiff_t>(y) * frame->GetPitch(PLANAR_Y);
    for (int x = 0; x < width; ++x)
      row[x] = static_cast<BYTE>(std::clamp(luma((x + 0.5) / width, (y + 0.5) / height), 0.0, 255.0));
  }
  return frame;
}

// A shot: soft shapes at frequencies of its own.
std::function<double(double, double)> Shot(int seed) {
  return [seed](double u, double v) {
    // Division and remainder run from left to right: seed 5 gives a = 1 + 2 = 3 and b = 1 + (5 /
    // 3) % 3 = 2.
    const double a = 1 + seed % 3, b = 1 + seed / 3 % 3, phase = seed * 1.7;
    // The two waves swing at most 60 + 30 around 128, so values stay within 38 to 218 and the
    // clamp in Picture never flattens a shot.
    return 128 + 60 * std::sin(2 * std::numbers::pi * a * u + phase) * std::cos(2 * std::numbers::pi * b * v - phase) +
           30 * std::sin(2 * std::numbers::pi * (u + v) * (seed % 2 + 1));
  };
}

TEST(SignPicture, OneShotScaledNoisyAndDimmedStaysCloseAndAnotherShotIsFar) {
  ScriptEnvironment env;
  // A fixed seed makes the grain repeat from run to run, so a distance near a limit cannot pass
  // once and fail the next time.
  std::mt19937 noise(7);
  std::normal_distribution<double> grain(0, 6);
  for (int seed = 0; seed < 6; ++seed) {
    const auto original = SignPicture(*Picture(env, 640, 360, Shot(seed)));
    // The other version: another size, darker and flatter, with coding noise.
    const auto copy = SignPicture(*Picture(env, 352, 198, [&, seed](double u, double v) {
      // Without grain, the range 38 to 218 becomes about 40 to 184: contrast falls to four fifths
      // and the middle from 128 to about 112.
      return 0.8 * Shot(seed)(u, v) + 10 + grain(noise);
    }));
    // Both results are dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(original && copy);
    // Half the limit is asked for, which leaves a margin before a copy would stop counting as
    // agreeing.
    EXPECT_LE(PictureDistance(*original, *copy), PicturesAgreeUpTo / 2) << "shot " << seed;
    // Adding 7 changes the remainder by both 3 and 2, so a and the diagonal frequency differ from
    // the original's for every seed: seed 0 has 1 and 1, seed 7 has 2 and 2.
    const auto other = SignPicture(*Picture(env, 640, 360, Shot(seed + 7)));
    ASSERT_TRUE(other);
    EXPECT_GT(PictureDistance(*original, *other), PicturesDifferAbove) << "shot " << seed;
  }
}

TEST(SignPicture, GivesNothingForAFlatOrTooSmallPicture) {
  ScriptEnvironment env;
  EXPECT_FALSE(SignPicture(*Picture(env, 64, 48, [](double, double) { return 16.0; })));
  // u stays below 1 and the cast to a byte drops the fraction, so every pixel is 100 and this ramp
  // is as flat as the case above.
  EXPECT_FALSE(SignPicture(*Picture(env, 64, 48, [](double u, double) { return 100 + u; })));
  EXPECT_TRUE(SignPicture(*Picture(env, 64, 48, [](double u, double) { return 40 + 100 * u; })));
  // The same ramp was accepted at 64 pixels wide, so it is the width of 8 that is refused here,
  // not the content.
  EXPECT_FALSE(SignPicture(*Picture(env, 8, 48, [](double u, double) { return 40 + 100 * u; })));
}

// A signature of unit length from cell values.
PictureSignature Normalised(const std::function<double(int)>& cell) {
  // Subtracting the mean and dividing by the root of the summed squares gives cells with mean 0
  // and squares summing to 1, up to rounding. The cell function is called several times for each
  // index, so it must return the same value each time, and its values must not all be equal, or
  // the divisor is zero.
  PictureSignature signature;
  double mean = 0, squares = 0;
  for (int k = 0; k < static_cast<int>(signature.cells.size()); ++k) mean += cell(k);
  mean /= static_cast<double>(signature.cells.size());
  for (int k = 0; k < static_cast<int>(signature.cells.size()); ++k) squares += (cell(k) - mean) * (cell(k) - mean);
  for (int k = 0; k < static_cast<int>(signature.cells.size()); ++k)
    signature.cells[static_cast<std::size_t>(k)] = static_cast<float>((cell(k) - mean) / std::sqrt(squares));
  return signature;
}

const PictureSignature ShotA = Normalised([](int k) { return std::sin(k * 0.37); });
// The same wave as ShotA with a ripple a twentieth as high, so the two are close without being
// equal.
const PictureSignature ShotAAgain = Normalised([](int k) { return std::sin(k * 0.37) + 0.05 * std::cos(k * 1.3); });
const PictureSignature ShotB = Normalised([](int k) { return std::cos(k * 0.11) * (k % 7); });

// Each side that is present gets the same scene, and the cost is 0, so rows differ only in which
// sides they have. At least one flag must be true: two false ones would still give a SecondOnly
// row.
AlignmentRow Row(bool first, bool second) {
  return {first && second ? RowKind::Match : first ? RowKind::FirstOnly : RowKind::SecondOnly,
          {first, second, first ? Scene{0, 10} : Scene{}, second ? Scene{0, 10} : Scene{}},
          0,
          std::nullopt,
          {},
          {}};
}

// Each side gets its one signature twice. An empty value serves both for a side the row lacks and
// for a picture that could not be signed, as in row 7.
RowPictures Pictures(std::optional<PictureSignature> first, std::optional<PictureSignature> second) {
  return {{first, first}, {second, second}};
}

TEST(CheckPictures, MarksAWrongMatchAndAMissedMatchAndNothingElse) {
  const std::vector<AlignmentRow> rows = {
      Row(true, true),   // 0: one shot on both sides
      Row(true, true),   // 1: two shots: a wrong match
      Row(true, false),  // 2 and 3: one shot, skipped on both sides: a missed match
      Row(false, true),
      Row(true, false),  // 4 and 5: different shots, rightly skipped
      Row(false, true),
      Row(true, false),  // 6: beside row 5, another shot
      Row(true, true),   // 7: a flat picture cannot be judged
      Row(true, false),  // 8 and 9: beside rows of their own clip only
      Row(true, false),
  };
  // Entry k belongs to row k. Row 3 lies between row 2, with the same shot, and row 4, with
  // another, so agreement with one neighbour must be enough for the mark.
  const std::vector<RowPictures> pictures = {
      Pictures(ShotA, ShotAAgain), Pictures(ShotA, ShotB), Pictures(ShotB, std::nullopt),
      Pictures(std::nullopt, ShotB), Pictures(ShotA, std::nullopt), Pictures(std::nullopt, ShotB),
      Pictures(ShotA, std::nullopt), Pictures(std::nullopt, ShotA), Pictures(ShotA, std::nullopt),
      Pictures(ShotA, std::nullopt),
  };
  const std::vector<RowPictureCheck> checks = CheckPictures(rows, pictures);
  ASSERT_EQ(checks.size(), rows.size());
  const PictureMark expected[] = {PictureMark::None,        PictureMark::PicturesDiffer, PictureMark::MissedMatch,
                                  PictureMark::MissedMatch, PictureMark::None,           PictureMark::None,
                                  PictureMark::None,        PictureMark::None,           PictureMark::None,
                                  PictureMark::None};
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(checks[k].mark, expected[k]) << "row " << k;
  // The fallback of 100 makes a missing distance fail this check; below, a fallback of 0 does the
  // same for the lower bounds.
  EXPECT_LE(checks[0].distance.value_or(100), 1);
  EXPECT_EQ(checks[2].distance, 0);
  EXPECT_GT(checks[4].distance.value_or(0), PicturesDifferAbove);
  EXPECT_GT(checks[6].distance.value_or(0), PicturesDifferAbove);
  EXPECT_FALSE(checks[7].distance);
  EXPECT_FALSE(checks[8].distance);
  EXPECT_FALSE(checks[9].distance);
  EXPECT_EQ(PictureMarkName(PictureMark::MissedMatch), "missed-match");
  // Two entries for ten rows: a length mismatch must throw rather than leave rows unchecked.
  EXPECT_THROW(CheckPictures(rows, std::span(pictures).first(2)), std::invalid_argument);
}

}  // namespace
}  // namespace cutweave
