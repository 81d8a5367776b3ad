// A small cache of the frames a clip handed out last, so that a frame asked for again costs nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "host/plugin_interface.h"

namespace cutweave::video {

class RecentFrames {
 public:
  explicit RecentFrames(std::size_t size) : capacity(size) {}

  // The frame kept for number `n`, or a null frame; a hit becomes the most recent.
  PVideoFrame Find(int n) {
    const auto found = std::find_if(entries.begin(), entries.end(), [n](const Entry& e) { return e.first == n; });
    if (found == entries.end()) return {};
    std::rotate(entries.begin(), found, found + 1);
    return entries.front().second;
  }

  // Keeps `frame` for number `n` as the most recent, dropping the least recent when full.
  void Keep(int n, PVideoFrame frame) {
    if (capacity == 0) return;
    if (entries.size() == capacity) entries.pop_back();
    entries.insert(entries.begin(), Entry{n, std::move(frame)});
  }

 private:
  using Entry = std::pair<int, PVideoFrame>;
  std::size_t capacity;
  std::vector<Entry> entries;  // most recent first
};

}  // namespace cutweave::video
