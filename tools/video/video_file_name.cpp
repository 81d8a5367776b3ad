// Splitting a stream number off a video file's name.
#include "tools/video/video_file_name.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>

namespace cutweave::video {
namespace {

// A stream number of digits alone (no sign, no spaces) that fits an int.
std::optional<int> ParseStreamNumber(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

VideoFileName ParseVideoFileName(std::string_view text) {
  const std::size_t hash = text.rfind('#');
  // A file whose own name ends in "#N" is taken whole.
  if (hash == std::string_view::npos || hash == 0 || std::filesystem::exists(std::string(text))) {
    return VideoFileName{std::string(text), -1};
  }
  const std::optional<int> stream = ParseStreamNumber(text.substr(hash + 1));
  if (!stream) return VideoFileName{std::string(text), -1};
  return VideoFileName{std::string(text.substr(0, hash)), *stream};
}

}  // namespace cutweave::video
