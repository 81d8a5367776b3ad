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
  explicit RecentFrames(std::size_t size) : capacity_(size) {}

  // The frame kept for number `n`, or a null frame; a hit becomes the most recent.
  PVideoFrame Find(int n) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [n](const Entry& e) { return e.first == n; });
    if (found == entries_.end()) return {};
    std::rotate(entries_.begin(), found, found + 1);
    return entries_.front().second;
  }

  // Keeps `frame` for number `n` as the most recent, dropping the least recent when full.
  void Keep(int n, PVideoFrame frame) {
    if (capacity_ == 0) return;
    if (entries_.size() == capacity_) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{n, std::move(frame)});
  }

 private:
  using Entry = std::pair<int, PVideoFrame>;
  std::size_t capacity_;
  std::vector<Entry> entries_;  // most recent first
};

}  // namespace cutweave::video
