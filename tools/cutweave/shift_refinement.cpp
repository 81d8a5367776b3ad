// Searching each match's offset among nearby ones by how alike the frames look.
#include "tools/cutweave/shift_refinement.h"

#include <algorithm>
#include <limits>
#include <map>

#include "tools/cutweave/picture_signature.h"

namespace cutweave {
namespace {

// Frames compared near the head of the common part, and as many near its tail.
constexpr std::int64_t WindowFrames = 6;

// A clip's frames signed when first asked for, each once.
class SignedFrames {
 public:
  SignedFrames(const PClip& clip, IScriptEnvironment& env)
      : clip_(clip), env_(env), frames_(clip->GetVideoInfo().num_frames) {}

  const std::optional<PictureSignature>& At(std::int64_t n) {
    const auto known = signatures_.find(n);
    if (known != signatures_.end()) return known->second;
    std::optional<PictureSignature> signature;
    if (n >= 0 && n < frames_) signature = SignPicture(*clip_->GetFrame(static_cast<int>(n), &env_));
    return signatures_.emplace(n, signature).first->second;
  }

 private:
  const PClip& clip_;
  IScriptEnvironment& env_;
  std::int64_t frames_;
  std::map<std::int64_t, std::optional<PictureSignature>> signatures_;
};

// The first frames to compare at offset `delta`: near the head and the tail
// of [start, end), the first scene's frames whose counterpart lies in the
// second scene; `margin` in from either end where the part is long enough.
std::vector<std::int64_t> ComparedFrames(std::int64_t start, std::int64_t end, std::int64_t margin) {
  if (end - start > 2 * margin) start += margin, end -= margin;
  std::vector<std::int64_t> frames;
  for (std::int64_t f = start; f < end && f < start + WindowFrames; ++f) frames.push_back(f);
  for (std::int64_t f = std::max(start + WindowFrames, end - WindowFrames); f < end; ++f) frames.push_back(f);
  return frames;
}

std::optional<RowRefinement> Refine(const AlignmentRow& row, SignedFrames& first, SignedFrames& second,
                                    std::int64_t margin) {
  const Scene& a = row.pair.first;
  const Scene& b = row.pair.second;
  const std::int64_t shift = std::int64_t{b.start} - a.start;
  const std::int64_t d = SceneLength(a) - SceneLength(b);
  double best = std::numeric_limits<double>::infinity();
  std::optional<std::int64_t> bestDelta;
  for (std::int64_t delta = shift - std::max<std::int64_t>(d, 0) - margin;
       delta <= shift + std::max<std::int64_t>(-d, 0) + margin; ++delta) {
    double sum = 0;
    int compared = 0;
    for (const std::int64_t f : ComparedFrames(std::max<std::int64_t>(a.start, b.start - delta),
                                               std::min<std::int64_t>(a.end, b.end - delta), margin)) {
      const auto& here = first.At(f);
      const auto& there = second.At(f + delta);
      if (!here || !there) continue;
      sum += PictureDifference(*here, *there);
      ++compared;
    }
    if (compared == 0) continue;
    const double mean = sum / compared;
    // Ties go to the offset nearest the shift the lengths gave.
    if (mean < best || (mean == best && bestDelta && std::abs(delta - shift) < std::abs(*bestDelta - shift))) {
      best = mean;
      bestDelta = delta;
    }
  }
  if (!bestDelta) return std::nullopt;
  // In the first clip's frames the second scene covers [b.start - delta, b.end - delta).
  return RowRefinement{.refinedShift = *bestDelta,
                       .headTrim = b.start - *bestDelta - a.start,
                       .tailTrim = a.end - (b.end - *bestDelta)};
}

}  // namespace

std::vector<std::optional<RowRefinement>> RefineShifts(std::span<const AlignmentRow> rows, const PClip& first,
                                                       const PClip& second, IScriptEnvironment& env, int frames) {
  SignedFrames firstFrames(first, env), secondFrames(second, env);
  std::vector<std::optional<RowRefinement>> refinements;
  refinements.reserve(rows.size());
  for (const AlignmentRow& row : rows) {
    refinements.push_back(row.kind == RowKind::Match ? Refine(row, firstFrames, secondFrames, frames)
                                                     : std::nullopt);
  }
  return refinements;
}

}  // namespace cutweave
