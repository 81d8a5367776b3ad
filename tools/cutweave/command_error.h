// The error of a command run that ends it with exit status 1.
#pragma once

#include <stdexcept>

namespace cutweave {

// The name that begins the command's messages and its progress line.
inline constexpr const char* CommandName = "cutweave";

// A failure the user is told about as "cutweave: MESSAGE"; the message is a sentence.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cutweave
