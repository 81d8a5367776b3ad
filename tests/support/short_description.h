// Bytes described in a line for a failure message, so that a test comparing a video file never prints the video.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace cutweave::testing {

// "N bytes: \"BEGINNING\"...": the count and the first `shown` bytes, each
// byte outside printable ASCII written as \xHH.
inline std::string ShortDescription(std::string_view bytes, std::size_t shown = 40) {
  std::string text = std::to_string(bytes.size()) + " bytes: \"";
  for (const char c : bytes.substr(0, shown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text + (bytes.size() > shown ? "\"..." : "\"");
}

// For EXPECT_TRUE: whether `bytes` (a file's, say) are `expected`, with both
// described shortly when they are not, so that a video in their place
// cannot flood the log.
inline ::testing::AssertionResult SameBytes(std::string_view bytes, std::string_view expected) {
  if (bytes == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "holds " << ShortDescription(bytes) << " where " << ShortDescription(expected)
                                       << " was expected";
}

}  // namespace cutweave::testing
