// The script errors the native AviSynth+ module raises itself.
#pragma once

#include <stdexcept>
#include <string>

namespace cutweave::avisynthplus {

// What every message of the module starts with.
inline constexpr const char* MessagePrefix = "Cutweave: ";

// "Cutweave: " followed by `sentence`.
inline std::string Message(const std::string& sentence) { return MessagePrefix + sentence; }

// A call that cannot make a comparison clip; the message is the whole
// sentence the script sees.
class CallError : public std::runtime_error {
 public:
  explicit CallError(const std::string& sentence) : std::runtime_error(Message(sentence)) {}
};

}  // namespace cutweave::avisynthplus
