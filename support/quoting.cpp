// Quoting with control characters made visible.
#include "support/quoting.h"

namespace cutweave {

std::string Quoted(std::string_view text) {
  constexpr char hexDigits[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\t') {
      quoted += "\\t";
    } else {
      quoted += "\\x";
      quoted += hexDigits[byte >> 4];
      quoted += hexDigits[byte & 0xF];
    }
  }
  return quoted + "\"";
}

}  // namespace cutweave
