// Reading one text input whole, once and as it comes, within the limits every tool holds its inputs to.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/common/input_limits.h"

namespace cutweave {

// The longest line an input may hold, beside MaxInputBytes for the whole:
// the largest encoder logs, subtitle files and maps of long films stay well below it.
inline constexpr std::size_t MaxLineBytes = std::size_t{1} << 20;

// An input that cannot be read, or not within the limits; the message is a sentence naming it.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Who reads the input, for the messages: "cutweave-scenes" and "converts",
// say, give "... the 256 MiB that an input of cutweave-scenes may hold" and
// "... which no file that cutweave-scenes converts has".
// `lineLimit` false reads lines of any length within the whole's limit, for
// formats such as JSON that may hold all on one line.
struct InputReader {
  std::string_view tool;
  std::string_view verb;
  bool lineLimit = true;
};

// The bytes of the file `path`, read once from its start, so that a pipe or
// a FIFO reads as a file would. Throws InputError naming it, with the
// system's reason, when it cannot be opened or read or is a directory, and
// as soon as it passes MaxInputBytes or a line passes MaxLineBytes, so that
// an endless stream fails at once rather than filling the memory.
std::string ReadBoundedInput(const std::string& path, const InputReader& reader);

}  // namespace cutweave
