// Which served frames are a row's middle samples, and their signatures kept by row and side.
#include "tools/cutweave/picture_sampler.h"

namespace cutweave {
namespace {

// The sample's index among a side's two middle samples, or -1 for a frame that is none.
int MiddleSample(int n) {
  const int e = n % SamplesPerSide;
  return e == 1 || e == 2 ? e - 1 : -1;
}

}  // namespace

PictureSampler::PictureSampler(std::vector<AlignedPair> pairs) : pairs_(std::move(pairs)), pictures_(pairs_.size()) {}

bool PictureSampler::Wants(int n) const {
  if (n < 0 || MiddleSample(n) < 0) return false;
  const auto row = static_cast<std::size_t>(n / FramesPerPair);
  if (row >= pairs_.size()) return false;
  const bool second = n % FramesPerPair >= SamplesPerSide;
  return second ? pairs_[row].hasSecond : pairs_[row].hasFirst;
}

void PictureSampler::Take(int n, const VideoFrame& frame) {
  if (!Wants(n)) return;
  RowPictures& row = pictures_[static_cast<std::size_t>(n / FramesPerPair)];
  auto& side = n % FramesPerPair >= SamplesPerSide ? row.second : row.first;
  side[static_cast<std::size_t>(MiddleSample(n))] = SignPicture(frame);
}

}  // namespace cutweave
