// The message of the exception an action throws, for checking type and text in one expectation.
#pragma once

#include <string>

namespace cutweave::testing {

// What the exception says: what() for the standard library's exceptions,
// msg for the frame server's script error.
template <class Exception>
std::string TextOf(const Exception& error) {
  if constexpr (requires { error.what(); }) {
    return error.what();
  } else {
    return error.msg;
  }
}

// The message of the Exception that `action` throws, or "(nothing thrown)".
// An exception of another type escapes and fails the test.
template <class Exception, class Action>
std::string MessageOf(Action action) {
  try {
    action();
  } catch (const Exception& error) {
    return TextOf(error);
  }
  return "(nothing thrown)";
}

}  // namespace cutweave::testing
