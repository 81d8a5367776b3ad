// The one exception type of cutweave-scenes: a sentence for the user, naming the file or value at fault.
#pragma once

#include <stdexcept>

namespace cutweave::scenes {

// Raised for every failure the user can act on; what() is the whole message.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cutweave::scenes
