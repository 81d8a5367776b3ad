// The size of the HTML report's thumbnails: the source's shape at a given width.
#include "tools/cutweave/thumbnails.h"

#include <algorithm>
#include <cstdint>

namespace cutweave {
namespace {

// Keeps the thumbnails of a very tall source to a size a page can show.
constexpr std::int64_t MaxThumbnailHeight = 1024;

}  // namespace

ThumbnailSize ThumbnailSizeFor(int sourceWidth, int sourceHeight, int thumbnailWidth) {
  const auto even = [](std::int64_t value) { return static_cast<int>(std::max<std::int64_t>(2, value / 2 * 2)); };
  const std::int64_t w = std::max(1, sourceWidth);
  const std::int64_t h = std::max(1, sourceHeight);
  const int width = even(thumbnailWidth);
  return {width, even(std::min<std::int64_t>(MaxThumbnailHeight, (std::int64_t{width} * h + w / 2) / w))};
}

}  // namespace cutweave
