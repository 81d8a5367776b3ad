// The error of a command run that ends it with exit status 1.
#pragma once

#include <stdexcept>

namespace cutweave {

// A failure the user is told about as "cutweave: MESSAGE"; the message is a sentence.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cutweave
