// Prepares the lane arrays and rows for a lane kernel.
#include "align/fast_fill_lane_fill.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "align/fast_fill_bounds.h"
#include "align/fast_fill_exact.h"

namespace cutweave {
namespace {

// Lengths and spans of one list as lane values, with zero-length padding
// past the end; LaneDifferenceCap has proven they fit.
struct LaneLengths {
  std::vector<std::int32_t> length;
  std::vector<std::int32_t> span;
};

LaneLengths LaneLengthsOf(std::span<const Scene> scenes, std::size_t padding) {
  LaneLengths lengths{std::vector<std::int32_t>(scenes.size() + padding, 0),
                      std::vector<std::int32_t>(scenes.size() + padding, 0)};
  for (std::size_t k = 1; k < scenes.size(); ++k) {
    lengths.length[k] = static_cast<std::int32_t>(SceneLength(scenes[k]));
    if (k >= 2) lengths.span[k] = static_cast<std::int32_t>(SpanLength(scenes[k - 1], scenes[k]));
  }
  return lengths;
}

}  // namespace

Cost FillThroughLanes(LaneKernel kernel, std::span<const Scene> first, std::span<const Scene> second,
                      std::int32_t skipcost, std::int32_t mergecost, MoveGrid& moves) {
  const std::optional<std::int32_t> differenceCap = LaneDifferenceCap(first, second, skipcost, mergecost);
  if (!differenceCap) return FillExact(first, second, skipcost, mergecost, moves);
  const LaneLengths columns = LaneLengthsOf(first, kLanePadding);
  const LaneLengths rowLengths = LaneLengthsOf(second, 0);
  const std::size_t rowLength = first.size() + kLanePadding;
  std::vector<std::int32_t> costRows(3 * rowLength, 0);
  const LaneTable table{columns.length.data(),
                        columns.span.data(),
                        rowLengths.length.data(),
                        rowLengths.span.data(),
                        costRows.data(),
                        rowLength,
                        static_cast<std::int32_t>(first.size()),
                        static_cast<std::int32_t>(second.size()),
                        skipcost,
                        mergecost,
                        *differenceCap,
                        moves.RowBytes(0),
                        moves.RowStride()};
  const Cost cost = kernel(table);
  // The last row's final block may have run into the slack; leave it clear.
  std::uint8_t* slack = moves.RowBytes(0) + moves.RowStride() * second.size();
  std::fill(slack, moves.RowBytes(0) + moves.ByteSize(), std::uint8_t{0});
  return cost;
}

}  // namespace cutweave
