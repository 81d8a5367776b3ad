// The message of the exception an action throws, for checking type and text in one expectation.
#pragma once

#include <string>

namespace cutweave::testing {

// what() of the Exception that `action` throws, or "(nothing thrown)". An
// exception of another type escapes and fails the test.
template <class Exception, class Action>
std::string MessageOf(Action action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.what();
  }
  return "(nothing thrown)";
}

}  // namespace cutweave::testing
