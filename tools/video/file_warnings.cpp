// Sends a video file's warnings where the caller wants them.
#include "tools/video/file_warnings.h"

#include <iostream>
#include <utility>

#include "support/quoting.h"

namespace cutweave::video {

// Fixes the quoted path as a prefix once; limited warnings also pass through Warn, so each names
// its file.
FileWarnings::FileWarnings(const std::string& path, std::function<void(const std::string&)> warn)
    : prefix_(Quoted(path) + ": "), sink_(std::move(warn)) {}

void FileWarnings::Warn(const std::string& text) const {
  if (sink_) {
    sink_(prefix_ + text);
  } else {
    std::cerr << "warning: " << prefix_ << text << '\n';
  }
}

void FileWarnings::WarnLimited(int& count, int limit, const std::string& text) const {
  if (count < limit) {
    Warn(text);
  } else if (count == limit) {
    Warn(text + " (further warnings of this kind are not shown)");
  }
  // Stops at limit + 1, so the caller's count cannot overflow: from 0 with limit 5, the sixth call
  // adds the notice and later ones stay silent.
  if (count <= limit) ++count;
}

}  // namespace cutweave::video
